import { persistedValue } from '../shell/format/persisted';
import { registerPendingWork } from '../shell/lifecycle';
import { LAST_USED_KEY, WorkspaceStore } from './WorkspaceStore';
import { workspaceService } from './workspaceService';

/** The window's one workspace store. */
export const workspaceStore = new WorkspaceStore({ service: workspaceService, lastUsed: persistedValue<string>(LAST_USED_KEY, '') });

registerPendingWork(() => workspaceStore.flush());
