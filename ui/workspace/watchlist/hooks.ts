import { onOwnerDestroy, type Holder } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import { watchlistItemsStore, watchlistListStore, type WatchlistItemsStore, type WatchlistListStore } from './watchlistStores';
import type { Watchlist } from './types';

export interface WatchlistsView {
  data: Holder<Watchlist[] | undefined>;
  loading: Holder<boolean>;
  message: Holder<string>;
  destroy(): void;
}

/** The list of lists, followed while the view that calls this exists. */
export function useWatchlists(store: WatchlistListStore = watchlistListStore): WatchlistsView {
  const data = settable<Watchlist[] | undefined>(undefined);
  const loading = settable(false);
  const message = settable('');
  const stop = store.subscribe((l, m, d) => {
    if (l !== undefined) loading.set(l);
    if (m !== undefined) message.set(m);
    if (d !== undefined) data.set(d);
  });
  onOwnerDestroy(stop);
  return { data: readonlyHolder(data), loading: readonlyHolder(loading), message: readonlyHolder(message), destroy: stop };
}

export interface WatchlistView {
  data: Holder<Watchlist | undefined>;
  loading: Holder<boolean>;
  message: Holder<string>;
  /** The id followed; empty for none. */
  type: Holder<string>;
  /** Follows another list id (an empty one follows nothing). */
  sub(id: string): void;
  destroy(): void;
}

/** One open list, followed while the view that calls this exists. */
export function useWatchlist(firstId: string, store: WatchlistItemsStore = watchlistItemsStore): WatchlistView {
  const data = settable<Watchlist | undefined>(undefined);
  const loading = settable(false);
  const message = settable('');
  const type = settable('');
  let stop: (() => void) | undefined;

  const sub = (id: string) => {
    if (stop && id === type.value) return;
    stop?.();
    stop = undefined;
    data.set(undefined);
    loading.set(false);
    message.set('');
    type.set(id);
    if (!id) return;
    stop = store.subscribe(id, (l, m, d) => {
      loading.set(l);
      message.set(m);
      data.set(d);
    });
  };
  sub(firstId);
  const destroy = () => {
    stop?.();
    stop = undefined;
  };
  onOwnerDestroy(destroy);
  return { data: readonlyHolder(data), loading: readonlyHolder(loading), message: readonlyHolder(message), type: readonlyHolder(type), sub, destroy };
}
