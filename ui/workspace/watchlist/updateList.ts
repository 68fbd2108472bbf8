import { setBusy } from '../../shell/busy';
import { toastStore } from '../../shell/toast';
import { sessionStore } from '../../session/sessionStore';
import { WatchlistService } from './watchlistService';
import { watchlistItemsStore } from './watchlistStores';
import { PORTFOLIO_ID, type Watchlist } from './types';
import { readWatchlist } from './watchlistStores';
import { codesOf } from './watchlistRules';

export interface UpdateListDeps {
  update: typeof WatchlistService.update;
  updateFav(record: Watchlist): void;
  /** The newest copy of the list that this window holds. */
  newest?(id: string): Watchlist | undefined;
  tradingToken(): string;
  setBusy(on: boolean): void;
  error(message: string): void;
}

const defaults: UpdateListDeps = {
  update: (id, record, token) => WatchlistService.update(id, record, token),
  updateFav: (record) => watchlistItemsStore.updateFav(record),
  newest: (id) => watchlistItemsStore.current(id),
  tradingToken: () => sessionStore.currentTrade()?.token ?? '',
  setBusy: (on) => void setBusy(on),
  error: (message) => toastStore.error(message),
};

/**
 * An edit made on the copy `start` (codes and sort), carried over to the newest list: the codes it took
 * out stay out, the codes it added are appended, a sort it did not change stays the newest one's. A pure
 * reorder of an unchanged list keeps its order.
 */
export function rebaseEdit(start: Watchlist, codes: readonly string[], sortBy: string, newest: Watchlist): { codes: string[]; sortBy: string } {
  const from = codesOf(start);
  const now = codesOf(newest);
  const nextSort = sortBy === start.sortBy ? newest.sortBy : sortBy;
  if (from.join(',') === now.join(',')) return { codes: [...codes], sortBy: nextSort };
  const removed = new Set(from.filter((c) => !codes.includes(c)));
  const kept = now.filter((c) => !removed.has(c));
  const added = codes.filter((c) => !from.includes(c) && !kept.includes(c));
  return { codes: [...kept, ...added], sortBy: nextSort };
}

/** The PUT running or waiting last for each list: the next one starts after it. */
const queues = new Map<string, Promise<unknown>>();

/**
 * Sends a list's whole new contents and order; the answer replaces the list in every view of the window.
 * One PUT per list is out at a time: a later edit waits for the earlier one's answer and is then carried
 * over to the newest list (`rebaseEdit`), so it never puts back what that answer changed.
 * `mark` is the view's own updating flag, used when there is no overlay.
 */
export function updateList(
  fav: Watchlist,
  codes: string[],
  sortBy: string,
  overlay: boolean,
  mark: (on: boolean) => void = () => {},
  deps: UpdateListDeps = defaults,
): Promise<boolean> {
  if (overlay) deps.setBusy(true);
  else mark(true);
  const before = queues.get(fav.id) ?? Promise.resolve();
  const run = before.then(async () => {
    const newest = deps.newest?.(fav.id) ?? fav;
    const edit = rebaseEdit(fav, codes, sortBy, newest);
    const token = fav.id === PORTFOLIO_ID ? deps.tradingToken() : undefined;
    const answer = await deps.update(fav.id, { items: edit.codes, name: newest.name, sortBy: edit.sortBy }, token);
    const record = answer.success ? readWatchlist(answer.data, true) : undefined;
    if (!record) {
      deps.error(answer.message ?? '');
      return false;
    }
    deps.updateFav(record);
    return true;
  });
  const settled = run.catch(() => false).finally(() => {
    if (queues.get(fav.id) === settled) queues.delete(fav.id);
    if (overlay) deps.setBusy(false);
    else mark(false);
  });
  queues.set(fav.id, settled);
  return settled;
}
