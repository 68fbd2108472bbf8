import { persistedValue } from '../../shell/format/persisted';
import { SIDEBAR_EXPAND_KEY } from './sideBarRoutes';

/** Whether the side bar is expanded; survives restarts and is shared by every window. */
export const sideBarExpanded = persistedValue<boolean>(SIDEBAR_EXPAND_KEY, true);
