import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import type { FrameRequest } from '../../shell/store/frame';
import { emptyOrderBook, orderBookLevel, type OrderBook } from '../../stream/parse/orderBook';
import { flush } from '../../stream/testing/fakeWebSocket';
import { deferred, MarketHarness, ok } from '../../stream/testing/market';
import { OrderBookStore, type OrderBookCallback } from './OrderBookStore';
import { useOrderBook } from './useOrderBook';

const bookAt = (bid: number): OrderBook => {
  const book = emptyOrderBook();
  book.bids = [orderBookLevel(bid, 10, 1)];
  book.offers = [orderBookLevel(bid + 5, 4, 1)];
  return book;
};

/** Animation frames that run only when the test paints. */
function frames() {
  const pending: Array<() => void> = [];
  const request: FrameRequest = (run) => {
    pending.push(run);
    return () => {
      const i = pending.indexOf(run);
      if (i >= 0) pending.splice(i, 1);
    };
  };
  return { request, pending, paint: () => pending.splice(0).forEach((run) => run()) };
}

let h: MarketHarness;
let answers: Array<{ code: string; answer: (a: ApiResult<OrderBook>) => void }>;
let store: OrderBookStore;

beforeEach(async () => {
  vi.useFakeTimers();
  h = new MarketHarness();
  answers = [];
  store = new OrderBookStore({
    socket: h.socket,
    getOrderBook: (code) => {
      const d = deferred<ApiResult<OrderBook>>();
      answers.push({ code, answer: d.resolve });
      return d.promise;
    },
    log: () => {},
  });
  await h.open();
});

afterEach(() => {
  h.dispose?.();
  vi.useRealTimers();
});

describe('useOrderBook on a change of code', () => {
  it('drops the old book at once and shows loading until the new snapshot, whose book is the first data', async () => {
    const f = frames();
    const view = useOrderBook('BBCA', store, f.request);
    await flush();
    answers[0].answer(ok(bookAt(1000)));
    await flush();
    expect(view.data.value?.bids[0].price).toBe(1000);
    // A frame of the old code still waiting for its paint.
    h.ws.receive('order_book$BBCA?B|1|1|1001:1:1');
    expect(f.pending).toHaveLength(1);
    const drawn = view.revision.value;

    const first = vi.fn();
    view.setCode('TLKM', first);
    expect([view.code.value, view.data.value, view.loading.value, f.pending.length]).toEqual(['TLKM', undefined, true, 0]);
    expect(view.revision.value).toBeGreaterThan(drawn);
    h.ws.receive('order_book$BBCA?B|1|1|1002:1:1');
    f.paint();
    expect(view.data.value).toBeUndefined();

    await flush();
    expect(answers.map((a) => a.code)).toEqual(['BBCA', 'TLKM']);
    answers[1].answer(ok(bookAt(2000)));
    await flush();
    expect([view.data.value?.bids[0].price, view.loading.value]).toEqual([2000, false]);
    expect(first).toHaveBeenCalledTimes(1);
    expect(first.mock.calls[0][0]).toBe(view.data.value);
    view.destroy();
  });

  it('a late call of an earlier subscription is ignored, also after coming back to its code', () => {
    const subs: Array<{ code: string; tell: OrderBookCallback }> = [];
    const recording = {
      subscribe: (code: string, tell: OrderBookCallback) => {
        subs.push({ code, tell });
        return () => {};
      },
    };
    const f = frames();
    const view = useOrderBook('BBCA', recording, f.request);
    subs[0].tell(false, bookAt(1000), '');
    expect(view.data.value?.bids[0].price).toBe(1000);

    view.setCode('TLKM');
    view.setCode('BBCA');
    expect(subs.map((s) => s.code)).toEqual(['BBCA', 'TLKM', 'BBCA']);
    subs[2].tell(true, undefined, '');
    subs[0].tell(false, bookAt(990), '');
    subs[1].tell(false, bookAt(2000), '');
    f.paint();
    expect([view.data.value, view.loading.value]).toEqual([undefined, true]);

    subs[2].tell(false, bookAt(1010), '');
    expect(view.data.value?.bids[0].price).toBe(1010);
    view.destroy();
  });
});
