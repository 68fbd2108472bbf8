import { lazyView } from '../lazy/lazyView';

/** The window's popup host: its code (and the floating layer's) is fetched with the first popup opened. */
export const floatingPopupHost = lazyView(() => import('./FloatingPopupHost.svelte'));
