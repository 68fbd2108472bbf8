import { persistedValue } from '../shell/format/persisted';
import { KEEPALIVE_BUDGET_BYTES, registerLeaveRisk, registerPendingWork } from '../shell/lifecycle';
import { LAST_USED_KEY, WorkspaceStore } from './WorkspaceStore';
import { workspaceService } from './workspaceService';

/** The window's one workspace store. */
export const workspaceStore = new WorkspaceStore({ service: workspaceService, lastUsed: persistedValue<string>(LAST_USED_KEY, '') });

registerPendingWork(() => workspaceStore.flush());
// Room is left for the trading preferences, which go out in the same moment.
registerLeaveRisk(() => workspaceStore.leaveWouldLose(KEEPALIVE_BUDGET_BYTES - 4096));
