import { derived, type Readable } from 'svelte/store';
import { lazyView, type LazyView } from '../shell/lazy/lazyView';
import { updaterStore, type UpdateInfo } from './updater/updaterStore';
import { UPDATE_DIALOG } from './updater/updateDialogView';

export { updaterStore, type UpdateInfo, type DownloadInfo, type UpdaterStore } from './updater/updaterStore';

export { UPDATE_DIALOG };

/** The settings dialog's "About" page (with the disclaimer behind it). */
export const ABOUT_SETTINGS_PAGE: LazyView = lazyView(() => import('./AboutSettingsPage.svelte'));

/** What the root and the layout follow: the checks, the offer, its dialog and the last check's date. */
export const updaterForRoot: {
  check(): void;
  info: Readable<UpdateInfo | null>;
  dialog: LazyView;
  lastCheckDate: Readable<string>;
} = {
  check: () => updaterStore.check(),
  info: updaterStore.info,
  dialog: UPDATE_DIALOG,
  // Read again whenever a check starts or ends; the date alone never starts one.
  lastCheckDate: derived(updaterStore.loading, () => updaterStore.lastCheckDate),
};
