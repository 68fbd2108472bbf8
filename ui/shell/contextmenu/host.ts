import { lazyView } from '../lazy/lazyView';

/** The window's context-menu host: its code (and the floating layer's) is fetched with the first menu opened. */
export const contextMenuHost = lazyView(() => import('./ContextMenuHost.svelte'));
