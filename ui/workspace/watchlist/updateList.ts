import { setBusy } from '../../shell/busy';
import { toastStore } from '../../shell/toast';
import { sessionStore } from '../../session/sessionStore';
import { WatchlistService } from './watchlistService';
import { watchlistItemsStore } from './watchlistStores';
import { PORTFOLIO_ID, type Watchlist } from './types';
import { readWatchlist } from './watchlistStores';

export interface UpdateListDeps {
  update: typeof WatchlistService.update;
  updateFav(record: Watchlist): void;
  tradingToken(): string;
  setBusy(on: boolean): void;
  error(message: string): void;
}

const defaults: UpdateListDeps = {
  update: (id, record, token) => WatchlistService.update(id, record, token),
  updateFav: (record) => watchlistItemsStore.updateFav(record),
  tradingToken: () => sessionStore.currentTrade()?.token ?? '',
  setBusy: (on) => void setBusy(on),
  error: (message) => toastStore.error(message),
};

/**
 * Sends a list's whole new contents and order; the answer replaces the list in every view of the window.
 * `mark` is the view's own updating flag, used when there is no overlay.
 */
export async function updateList(
  fav: Watchlist,
  codes: string[],
  sortBy: string,
  overlay: boolean,
  mark: (on: boolean) => void = () => {},
  deps: UpdateListDeps = defaults,
): Promise<boolean> {
  if (overlay) deps.setBusy(true);
  else mark(true);
  try {
    const token = fav.id === PORTFOLIO_ID ? deps.tradingToken() : undefined;
    const answer = await deps.update(fav.id, { items: codes, name: fav.name, sortBy }, token);
    const record = answer.success ? readWatchlist(answer.data, true) : undefined;
    if (!record) {
      deps.error(answer.message ?? '');
      return false;
    }
    deps.updateFav(record);
    return true;
  } finally {
    if (overlay) deps.setBusy(false);
    else mark(false);
  }
}
