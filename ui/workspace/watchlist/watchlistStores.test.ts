import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { WatchlistItemsStore, WatchlistListStore } from './watchlistStores';
import { watchlistRefreshMs, type Watchlist } from './types';

const list = (id: string, name = id): Watchlist => ({ id, name, sortBy: '', userId: 7 });
const ok = <T>(data: T): ApiResult<T> => ({ success: true, code: 200, data });
const fail = (message: string): ApiResult<never> => ({ success: false, code: 500, message });

/** A promise the test settles by hand. */
function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('list of lists', () => {
  const ids = (d: Watchlist[] | undefined) => d?.map((w) => w.id);

  it('adds the Portfolio entry in second place, or as the only one, when trading; setTradeMode adds and removes it', async () => {
    const cases: { server: Watchlist[]; trading: string[] }[] = [
      { server: [list('A'), list('B')], trading: ['A', 'portfolio', 'B'] },
      { server: [], trading: ['portfolio'] },
      { server: [list('A')], trading: ['A', 'portfolio'] },
    ];
    for (const c of cases) {
      const store = new WatchlistListStore({ getFavorites: async () => ok(c.server) });
      store.setTradeMode(true);
      const seen: (string[] | undefined)[] = [];
      const stop = store.subscribe((_l, _m, d) => seen.push(ids(d)));
      await flush();
      expect(ids(store.data)).toEqual(c.trading);
      store.setTradeMode(false);
      expect(ids(store.data)).toEqual(c.server.map((w) => w.id));
      store.setTradeMode(true);
      store.setTradeMode(true);
      expect(ids(store.data)).toEqual(c.trading);
      expect(seen.at(-1)).toEqual(c.trading);
      stop();
    }
  });

  it('loads for the first subscriber only, hands later ones the held state, keeps a failure message and the old data', async () => {
    let answer: ApiResult<Watchlist[]> = ok([list('A')]);
    const getFavorites = vi.fn(async () => answer);
    const store = new WatchlistListStore({ getFavorites });
    const first = vi.fn();
    const stop1 = store.subscribe(first);
    expect(first).toHaveBeenLastCalledWith(true, '', undefined);
    await flush();
    expect(first).toHaveBeenLastCalledWith(false, '', [list('A')]);
    const second = vi.fn();
    const stop2 = store.subscribe(second);
    expect(second).toHaveBeenCalledWith(false, '', [list('A')]);
    expect(getFavorites).toHaveBeenCalledTimes(1);
    stop1();
    stop2();
    answer = fail('down');
    const third = vi.fn();
    store.subscribe(third);
    await flush();
    expect(getFavorites).toHaveBeenCalledTimes(2);
    expect(third).toHaveBeenLastCalledWith(false, 'down', [list('A')]);
  });

  it('drops the answer when nobody is left', async () => {
    const d = deferred<ApiResult<Watchlist[]>>();
    const store = new WatchlistListStore({ getFavorites: () => d.promise });
    store.subscribe(() => {})();
    d.resolve(ok([list('A')]));
    await flush();
    expect(store.data).toBeUndefined();
  });

  it('addFav, renameFav and delate change the held entries', async () => {
    const store = new WatchlistListStore({ getFavorites: async () => ok([list('A')]) });
    store.subscribe(() => {});
    await flush();
    store.addFav({ ...list('B', 'Banks'), userId: 3, items: [] });
    store.renameFav({ id: 'A', name: 'Alpha' });
    expect(store.data).toEqual([list('A', 'Alpha'), { id: 'B', name: 'Banks', sortBy: '', userId: 0 }]);
    store.delate('A');
    expect(ids(store.data)).toEqual(['B']);
  });
});

describe('open lists', () => {
  const record = (id: string, codes: string[]): Watchlist => ({ ...list(id), items: codes.map((code) => ({ code }) as never) });

  it('polls every 20 s, re-armed after each answer, one poll shared by every view of a list', async () => {
    const get = vi.fn(async (id: string) => ok(record(id, ['BBCA'])));
    const store = new WatchlistItemsStore({ getFavoriteById: get, tradingToken: () => '' });
    const a = vi.fn();
    const stopA = store.subscribe('A', a);
    const stopB = store.subscribe('A', vi.fn());
    await flush();
    expect(get).toHaveBeenCalledTimes(1);
    expect(a).toHaveBeenLastCalledWith(false, '', record('A', ['BBCA']));
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs - 1);
    expect(get).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(get).toHaveBeenCalledTimes(2);
    // A slow answer: the next poll is counted from the answer, not from the request.
    const slow = deferred<ApiResult<Watchlist>>();
    get.mockImplementationOnce(() => slow.promise);
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs);
    expect(get).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs * 2);
    expect(get).toHaveBeenCalledTimes(3);
    slow.resolve(fail('busy'));
    await flush();
    expect(a).toHaveBeenLastCalledWith(false, 'busy', record('A', ['BBCA']));
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs);
    expect(get).toHaveBeenCalledTimes(4);
    stopA();
    stopB();
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs * 3);
    expect(get).toHaveBeenCalledTimes(4);
  });

  it('a stale answer of a dropped entry arms nothing on the entry made again for the same id', async () => {
    const answers: ReturnType<typeof deferred<ApiResult<Watchlist>>>[] = [];
    const get = vi.fn(() => {
      const d = deferred<ApiResult<Watchlist>>();
      answers.push(d);
      return d.promise;
    });
    const store = new WatchlistItemsStore({ getFavoriteById: get, tradingToken: () => '' });
    store.subscribe('A', vi.fn())();
    const seen = vi.fn();
    store.subscribe('A', seen);
    expect(get).toHaveBeenCalledTimes(2);
    answers[0]!.resolve(ok(record('A', ['OLD'])));
    await flush();
    expect(store.armed('A')).toBe(false);
    expect(seen).not.toHaveBeenCalledWith(false, '', record('A', ['OLD']));
    answers[1]!.resolve(ok(record('A', ['NEW'])));
    await flush();
    expect(seen).toHaveBeenLastCalledWith(false, '', record('A', ['NEW']));
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs);
    // One poll, not two.
    expect(get).toHaveBeenCalledTimes(3);
  });

  it('fetches "portfolio" with the trading token and the others with the session token', async () => {
    const get = vi.fn(async (id: string) => ok(record(id, [])));
    const store = new WatchlistItemsStore({ getFavoriteById: get, tradingToken: () => 'T-1' });
    store.subscribe('portfolio', vi.fn());
    store.subscribe('A', vi.fn());
    await flush();
    expect(get.mock.calls).toEqual([['portfolio', 'T-1'], ['A', undefined]]);
  });

  it('a fetch that started before an update takes nothing from its answer, and the poll goes on', async () => {
    const answers: Array<ReturnType<typeof deferred<ApiResult<Watchlist>>>> = [];
    const get = vi.fn((_id: string) => {
      const d = deferred<ApiResult<Watchlist>>();
      answers.push(d);
      return d.promise;
    });
    const store = new WatchlistItemsStore({ getFavoriteById: get, tradingToken: () => '' });
    const seen = vi.fn();
    store.subscribe('A', seen);
    await flush();
    store.updateFav(record('A', ['X', 'NEW']));
    answers[0]!.resolve(ok(record('A', ['X'])));
    await flush();
    expect(seen).toHaveBeenLastCalledWith(false, '', record('A', ['X', 'NEW']));
    expect(store.armed('A')).toBe(true);
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs);
    expect(get).toHaveBeenCalledTimes(2);
    answers[1]!.resolve(ok(record('A', ['X', 'NEW', 'LATER'])));
    await flush();
    expect(seen).toHaveBeenLastCalledWith(false, '', record('A', ['X', 'NEW', 'LATER']));
  });

  it('updateFav redraws the views of that list without touching its timer', async () => {
    const get = vi.fn(async (id: string) => ok(record(id, ['X'])));
    const store = new WatchlistItemsStore({ getFavoriteById: get, tradingToken: () => '' });
    const seen = vi.fn();
    store.subscribe('A', seen);
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs / 2);
    store.updateFav(record('A', ['Y', 'Z']));
    store.updateFav(record('B', ['Q']));
    expect(seen).toHaveBeenLastCalledWith(false, '', record('A', ['Y', 'Z']));
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs / 2);
    expect(get).toHaveBeenCalledTimes(2);
  });
});
