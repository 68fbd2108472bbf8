import { lazyView, openLazyModal } from '../../shell/lazy';
import { modalStack } from '../../shell/modal/modalStack';
import type { Watchlist } from './types';

const NameDialog = lazyView(() => import('./WatchlistNameDialog.svelte'));

/** The create (no list) or rename dialog; resolves with the record it made or changed, nothing when cancelled. */
export function openNameDialog(fav?: Watchlist): Promise<Watchlist | undefined> {
  return new Promise((resolve) => {
    let result: Watchlist | undefined;
    const id = openLazyModal(NameDialog, { fav, onclose: (record?: Watchlist) => (result = record) });
    modalStack.onRemoved(id, () => resolve(result));
  });
}
