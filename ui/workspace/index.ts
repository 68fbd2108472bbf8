export type { Workspace, WidgetInstance, WidgetData, WidgetSize, WorkspaceMeta } from './types';
export { createWorkspaceService, workspaceService, type WorkspaceService } from './workspaceService';
export { WorkspaceStore, SAVE_DELAY_MS, LAST_USED_KEY, type WorkspaceStoreDeps } from './WorkspaceStore';
export { workspaceStore } from './stores';
export { centerOnWindow, snapPosition, SNAP_GAP, SNAP_REACH } from './geometry';
