import { lazyView, type LazyView } from '../../shell/lazy/lazyView';

/** The update dialog; its code arrives when an update is first offered. */
export const UPDATE_DIALOG: LazyView = lazyView(() => import('./UpdateDialog.svelte'));
