import { sessionOwner } from '../session/session/state';
import { persistedValue } from '../shell/format/persisted';
import { KEEPALIVE_BUDGET_BYTES, registerKeptWork, registerLeaveRisk, registerPendingWork, takeKeptWork } from '../shell/lifecycle';
import { LAST_USED_KEY, WorkspaceStore } from './WorkspaceStore';
import { workspaceService } from './workspaceService';

const KEPT_NAME = 'workspaces';

/** The window's one workspace store. */
export const workspaceStore = new WorkspaceStore({
  service: workspaceService,
  lastUsed: persistedValue<string>(LAST_USED_KEY, ''),
  takeKept: () => takeKeptWork(KEPT_NAME, sessionOwner()),
});

registerPendingWork(() => workspaceStore.flush());
registerKeptWork(KEPT_NAME, () => workspaceStore.keep());
// Room is left for the trading preferences, which go out in the same moment.
registerLeaveRisk(() => workspaceStore.leaveWouldLose(KEEPALIVE_BUDGET_BYTES - 4096));
