import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import type { PricePoint } from './PriceChartService';
import { PRICE_CHART_REFRESH_MS, PriceChartStore } from './PriceChartStore';
import { usePriceChart } from './usePriceChart';

type Answer = ApiResult<PricePoint[]>;

/** A fake back end whose answers the test releases one by one. */
function backEnd() {
  const calls: Array<{ code: string; cursor: string; resolve: (a: Answer) => void }> = [];
  const get = (code: string, cursor: string) => new Promise<Answer>((resolve) => calls.push({ code, cursor, resolve }));
  return { calls, get };
}

const ok = (...points: Array<[string, number]>): Answer => ({ success: true, code: 200, data: points.map(([time, price]) => ({ time, price })) });
const flush = () => vi.advanceTimersByTimeAsync(0);

describe('PriceChartStore', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('merges a re-fetch by time, in place or appended, asking from the last time held', async () => {
    const api = backEnd();
    const store = new PriceChartStore(api.get);
    const seen: Array<[PricePoint[] | undefined, boolean, string]> = [];
    store.subscribe('BBCA', (d, l, m) => seen.push([d, l, m]));
    expect(api.calls).toHaveLength(1);
    expect(api.calls[0]).toMatchObject({ code: 'BBCA', cursor: '' });
    expect(seen.at(-1)).toEqual([undefined, true, '']);
    api.calls[0].resolve(ok(['09:00', 100], ['09:01', 101]));
    await flush();
    expect(seen.at(-1)).toEqual([[{ time: '09:00', price: 100 }, { time: '09:01', price: 101 }], false, '']);

    await vi.advanceTimersByTimeAsync(PRICE_CHART_REFRESH_MS - 1);
    expect(api.calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(api.calls).toHaveLength(2);
    expect(api.calls[1].cursor).toBe('09:01');
    api.calls[1].resolve(ok(['09:01', 105], ['09:02', 103]));
    await flush();
    expect(store.entry('BBCA')!.data).toEqual([
      { time: '09:00', price: 100 },
      { time: '09:01', price: 105 },
      { time: '09:02', price: 103 },
    ]);
  });

  it('re-arms only after an answer, so one fetch per entry is in flight', async () => {
    const api = backEnd();
    const store = new PriceChartStore(api.get);
    store.subscribe('BBCA', () => {});
    await vi.advanceTimersByTimeAsync(PRICE_CHART_REFRESH_MS * 3);
    expect(api.calls).toHaveLength(1);
    api.calls[0].resolve({ success: false, code: 500, message: 'down' });
    await flush();
    await vi.advanceTimersByTimeAsync(PRICE_CHART_REFRESH_MS);
    expect(api.calls).toHaveLength(2);
  });

  it('gives a second subscriber the held series at once and starts no fetch', async () => {
    const api = backEnd();
    const store = new PriceChartStore(api.get);
    store.subscribe('BBCA', () => {});
    api.calls[0].resolve(ok(['09:00', 100]));
    await flush();
    const second = vi.fn();
    store.subscribe('BBCA', second);
    expect(second).toHaveBeenCalledWith([{ time: '09:00', price: 100 }], false, '');
    expect(api.calls).toHaveLength(1);
  });

  it.each([
    ['a 404 gives the empty series', { success: false, code: 404, message: 'Not Found' }, [], ''],
    ['another failure keeps no series and records the message', { success: false, code: 500, message: 'Server Error' }, undefined, 'Server Error'],
    ['a success without a list counts as empty', { success: true, code: 200 }, [], ''],
  ])('first answer: %s', async (_name, answer, data, message) => {
    const api = backEnd();
    const store = new PriceChartStore(api.get);
    const cb = vi.fn();
    store.subscribe('BBCA', cb);
    api.calls[0].resolve(answer as Answer);
    await flush();
    expect(cb).toHaveBeenLastCalledWith(data, false, message);
  });

  it('keeps the held series when a re-fetch fails', async () => {
    const api = backEnd();
    const store = new PriceChartStore(api.get);
    const cb = vi.fn();
    store.subscribe('BBCA', cb);
    api.calls[0].resolve(ok(['09:00', 100]));
    await flush();
    await vi.advanceTimersByTimeAsync(PRICE_CHART_REFRESH_MS);
    api.calls[1].resolve({ success: false, code: 502, message: 'Bad Gateway' });
    await flush();
    expect(cb).toHaveBeenLastCalledWith([{ time: '09:00', price: 100 }], false, 'Bad Gateway');
  });

  it('drops a late answer for an entry whose last subscriber left, and arms nothing', async () => {
    const api = backEnd();
    const store = new PriceChartStore(api.get);
    const first = vi.fn();
    const leave = store.subscribe('BBCA', first);
    leave();
    expect(store.entry('BBCA')).toBeUndefined();
    const again = vi.fn();
    store.subscribe('BBCA', again);
    expect(api.calls).toHaveLength(2);
    api.calls[0].resolve(ok(['09:00', 1]));
    await flush();
    expect(store.entry('BBCA')!.data).toBeUndefined();
    expect(first).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(PRICE_CHART_REFRESH_MS * 2);
    expect(api.calls).toHaveLength(2);
    api.calls[1].resolve(ok(['09:05', 2]));
    await flush();
    expect(again).toHaveBeenLastCalledWith([{ time: '09:05', price: 2 }], false, '');
  });
});

describe('usePriceChart', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('keeps the series shown during a re-fetch and clears it on a new code', async () => {
    const api = backEnd();
    const store = new PriceChartStore(api.get);
    const view = usePriceChart('BBCA', store);
    api.calls[0].resolve(ok(['09:00', 100]));
    await flush();
    await vi.advanceTimersByTimeAsync(PRICE_CHART_REFRESH_MS);
    expect(view.loading.value).toBe(true);
    expect(view.data.value).toEqual([{ time: '09:00', price: 100 }]);
    view.setCode('BBCA');
    expect(api.calls).toHaveLength(2);
    view.setCode('TLKM');
    expect(view.data.value).toBeUndefined();
    expect(store.entry('BBCA')).toBeUndefined();
    expect(api.calls.at(-1)!.code).toBe('TLKM');
    view.setCode('');
    expect(store.entry('TLKM')).toBeUndefined();
    expect(view.data.value).toBeUndefined();
    view.destroy();
  });
});
