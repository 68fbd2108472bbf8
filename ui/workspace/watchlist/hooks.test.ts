import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useWatchlist } from './hooks';
import { WatchlistItemsStore } from './watchlistStores';
import { watchlistRefreshMs, type Watchlist } from './types';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('useWatchlist', () => {
  it('follows one id at a time: a new id drops the old poll and the old data; an empty id follows nothing', async () => {
    const get = vi.fn(async (id: string) => ({ success: true, code: 200, data: { id, name: id, sortBy: '', userId: 1, items: [] } as Watchlist }));
    const store = new WatchlistItemsStore({ getFavoriteById: get, tradingToken: () => '' });
    const view = useWatchlist('A', store);
    await vi.advanceTimersByTimeAsync(0);
    expect(view.data.value?.id).toBe('A');
    view.sub('B');
    expect(view.data.value).toBeUndefined();
    expect(view.type.value).toBe('B');
    await vi.advanceTimersByTimeAsync(0);
    expect(view.data.value?.id).toBe('B');
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs);
    expect(get.mock.calls.map((c) => c[0])).toEqual(['A', 'B', 'B']);
    view.sub('');
    await vi.advanceTimersByTimeAsync(watchlistRefreshMs * 2);
    expect(get).toHaveBeenCalledTimes(3);
    expect(view.data.value).toBeUndefined();
  });
});
