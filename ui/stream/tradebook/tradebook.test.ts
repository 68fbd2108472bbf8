import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { deferred, failed, ok } from '../testing/market';
import { useTradeBookTime } from './hooks';
import { priceTotals, priceTone } from './priceTable';
import { TradeBookPoller, TradeBookPriceStore } from './TradeBookPoller';
import { buySellPercent, emptyTradeBookPrice, TRADE_BOOK_REFRESH_MS, type TradeBookPrice, type TradeBookTime } from './types';

const row = (time: string, bid: number, offer: number) => ({ time, bid, offer, bidF: String(bid), offerF: String(offer) });
const page = (items: ReturnType<typeof row>[], totalBid: number, totalOffer = 0, prePostLot = 0): TradeBookTime => ({
  items, totalBid, totalOffer, prePostLot,
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function scripted<T>() {
  const calls: Array<{ code: string; cursor: string; answer: ReturnType<typeof deferred<ApiResult<T>>> }> = [];
  const fetcher = (code: string, cursor = '') => {
    const answer = deferred<ApiResult<T>>();
    calls.push({ code, cursor, answer });
    return answer.promise;
  };
  return { calls, fetcher };
}

describe('TradeBookPoller', () => {
  it('merges by time (same time replaced, new appended), replaces the totals and re-polls every 10 s', async () => {
    const { calls, fetcher } = scripted<TradeBookTime>();
    const store = new TradeBookPoller(fetcher);
    const heard: Array<[boolean, string, TradeBookTime | undefined]> = [];
    const remove = store.subscribe('BKNU', (l, m, d) => heard.push([l, m, d]));
    expect(calls.map((c) => c.cursor)).toEqual(['']);
    calls[0].answer.resolve(ok(page([row('09:00', 3, 1), row('09:01', 1, 2)], 4, 3, 7)));
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(TRADE_BOOK_REFRESH_MS - 1);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls[1].cursor).toBe('09:01');
    calls[1].answer.resolve(ok(page([row('09:01', 5, 2), row('09:02', 1, 0)], 9, 3, 8)));
    await vi.advanceTimersByTimeAsync(0);
    const last = heard[heard.length - 1];
    expect(last[0]).toBe(false);
    expect(last[2]).toEqual(page([row('09:00', 3, 1), row('09:01', 5, 2), row('09:02', 1, 0)], 9, 3, 8));
    // A second view gets the held record at once, and no fetch of its own.
    const second: Array<TradeBookTime | undefined> = [];
    const removeSecond = store.subscribe('BKNU', (_l, _m, d) => second.push(d));
    expect(second).toEqual([last[2]]);
    expect(calls).toHaveLength(2);
    remove();
    removeSecond();
    await vi.advanceTimersByTimeAsync(3 * TRADE_BOOK_REFRESH_MS);
    expect(calls).toHaveLength(2);
  });

  it('404 gives the empty book with the message unchanged; another failure sets the message and keeps the data', async () => {
    const { calls, fetcher } = scripted<TradeBookTime>();
    const store = new TradeBookPoller(fetcher);
    const heard: Array<[boolean, string, TradeBookTime | undefined]> = [];
    store.subscribe('X', (l, m, d) => heard.push([l, m, d]));
    calls[0].answer.resolve(failed('Boom', 500));
    await vi.advanceTimersByTimeAsync(0);
    expect(heard.at(-1)).toEqual([false, 'Boom', undefined]);
    await vi.advanceTimersByTimeAsync(TRADE_BOOK_REFRESH_MS);
    calls[1].answer.resolve(failed('No trades today', 404));
    await vi.advanceTimersByTimeAsync(0);
    expect(heard.at(-1)).toEqual([false, 'Boom', page([], 0)]);
    await vi.advanceTimersByTimeAsync(TRADE_BOOK_REFRESH_MS);
    expect(calls[2].cursor).toBe('');
    calls[2].answer.resolve(ok(page([row('10:00', 1, 1)], 1, 1)));
    await vi.advanceTimersByTimeAsync(0);
    expect(heard.at(-1)?.[1]).toBe('');
    await vi.advanceTimersByTimeAsync(TRADE_BOOK_REFRESH_MS);
    calls[3].answer.resolve(failed('Later', 503));
    await vi.advanceTimersByTimeAsync(0);
    expect(heard.at(-1)).toEqual([false, 'Later', page([row('10:00', 1, 1)], 1, 1)]);
  });
});

describe('TradeBookPriceStore', () => {
  it('replaces the record whole; a 404 shows an empty table with zero totals and no error', async () => {
    const { calls, fetcher } = scripted<TradeBookPrice>();
    const store = new TradeBookPriceStore((code) => fetcher(code));
    const heard: Array<[boolean, string, TradeBookPrice | undefined]> = [];
    store.subscribe('X', (l, m, d) => heard.push([l, m, d]));
    const full: TradeBookPrice = { ...emptyTradeBookPrice(), items: [{ price: 100, bidLot: 1, bidFreq: 1, offerLot: 0, offerFreq: 0, prePostLot: 0, prePostFreq: 0 }], totalBidLot: 1, totalBidFreq: 1 };
    calls[0].answer.resolve(ok(full));
    await vi.advanceTimersByTimeAsync(TRADE_BOOK_REFRESH_MS);
    calls[1].answer.resolve(failed('No trades today', 404));
    await vi.advanceTimersByTimeAsync(0);
    expect(heard.at(-1)).toEqual([false, '', emptyTradeBookPrice()]);
    expect(priceTotals(emptyTradeBookPrice())).toEqual([0, 0, 0, 0, 0, 0, 0, 0]);
  });
});

describe('trade book views', () => {
  it('bar percentages: buy truncated, sell the rest, both 0 without volume', () => {
    const cases: Array<[number, number, number, number]> = [
      [3, 1, 75, 25],
      [1, 2, 33, 67],
      [0, 0, 0, 0],
      [0, 5, 0, 100],
      [2, 0, 100, 0],
    ];
    for (const [bid, offer, buy, sell] of cases) expect(buySellPercent(bid, offer)).toEqual({ buy, sell });
  });

  it('prices above the previous close read green, below red', () => {
    expect([priceTone(990, 985), priceTone(980, 985), priceTone(985, 985), priceTone(985, 0)]).toEqual([
      'text-success', 'text-error', '', '',
    ]);
  });

  it('the hook follows its code; a new code drops the old subscription and the data', () => {
    const subs: string[] = [];
    const removed: string[] = [];
    let report: ((l: boolean, m: string, d: TradeBookTime | undefined) => void) | undefined;
    const store = {
      subscribe(code: string, cb: typeof report & object) {
        subs.push(code);
        report = cb;
        return () => removed.push(code);
      },
    };
    const view = useTradeBookTime('BKNU', store);
    report!(false, '', page([row('09:00', 1, 1)], 1, 1));
    expect(view.data.value?.items).toHaveLength(1);
    view.setCode('BKNU');
    view.setCode('ARSA');
    expect([subs, removed, view.data.value]).toEqual([['BKNU', 'ARSA'], ['BKNU'], undefined]);
    report!(true, '', undefined);
    expect([view.loading.value, view.message.value]).toEqual([true, '']);
    view.setCode('');
    expect([subs, removed]).toEqual([['BKNU', 'ARSA'], ['BKNU', 'ARSA']]);
  });
});
