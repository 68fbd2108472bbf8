import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { delayedLivePrice, hasMorePages, sectorIcon } from './overview';

describe('special-board paging', () => {
  it.each([
    ['uma', 50, true],
    ['uma', 49, false],
    ['day_trade', 50, false],
    ['day_trade', 120, false],
    ['index', 50, true],
  ])('board %s with a page of %s rows: more = %s', (board, rows, more) => {
    expect(hasMorePages(board, rows)).toBe(more);
  });

  it('a sector code outside the table has no icon', () => {
    expect(sectorIcon('IDXENERGY')?.color).toBe('#FF8A00');
    expect(sectorIcon('IDXNEW')).toBeUndefined();
    expect(sectorIcon('toString')).toBeUndefined();
  });
});

describe('delayed live prices of rows', () => {
  const seed = { code: 'BKNU', current: 1000, change: 10, changeP: 1, high: 1000, low: 990, open: 990 };
  let subscribed: string[];
  let released: string[];
  const store = {
    subscribe: (code: string) => {
      subscribed.push(code);
      return () => released.push(code);
    },
  };

  beforeEach(() => {
    vi.useFakeTimers();
    subscribed = [];
    released = [];
  });
  afterEach(() => vi.useRealTimers());

  it('a row that leaves before its delay never subscribes', () => {
    const row = delayedLivePrice('BKNU', seed, 500, store);
    vi.advanceTimersByTime(499);
    row.destroy();
    vi.advanceTimersByTime(1000);
    expect(subscribed).toEqual([]);
    expect(row.attached.value).toBe(false);
  });

  it('a row that stays subscribes after the delay, starts from its record and releases when it leaves', () => {
    const row = delayedLivePrice('BKNU', seed, 200, store);
    expect(row.data.value).toBeUndefined();
    vi.advanceTimersByTime(200);
    expect(subscribed).toEqual(['BKNU']);
    expect(row.data.value).toEqual(seed);
    expect(row.attached.value).toBe(true);
    row.destroy();
    expect(released).toEqual(['BKNU']);
  });
});
