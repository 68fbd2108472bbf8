import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import type { OrderBook } from '../../stream/parse/orderBook';
import { flush } from '../../stream/testing/fakeWebSocket';
import { deferred, MarketHarness } from '../../stream/testing/market';
import { OrderBookStore, SNAPSHOT_WAIT_MS } from './OrderBookStore';
import { useOrderBook } from './useOrderBook';

const snapshot = (bid = 1000, offer = 1005): Partial<OrderBook> => ({
  bids: [{ price: bid, lot: 10, freq: 2 } as OrderBook['bids'][number]],
  offers: [{ price: offer, lot: 4, freq: 1 } as OrderBook['offers'][number]],
  totalBidLot: 10,
  totalOfferLot: 4,
});

const ok = (data: Partial<OrderBook>): ApiResult<OrderBook> => ({ success: true, code: 200, data: data as OrderBook, message: 'OK' });

let h: MarketHarness;
let calls: Array<{ code: string; answer: (a: ApiResult<OrderBook>) => void }>;
let store: OrderBookStore;

function make() {
  calls = [];
  store = new OrderBookStore({
    socket: h.socket,
    getOrderBook: (code) => {
      const d = deferred<ApiResult<OrderBook>>();
      calls.push({ code, answer: d.resolve });
      return d.promise;
    },
    log: () => {},
  });
}

const bookCommands = () => h.commands().filter((c) => c.includes('order_book'));

beforeEach(async () => {
  vi.useFakeTimers();
  h = new MarketHarness();
  make();
  await h.open();
});

afterEach(() => {
  h.dispose?.();
  vi.useRealTimers();
});

describe('OrderBookStore', () => {
  it('snapshots, subscribes, merges frames into the same book and unsubscribes after the last listener', async () => {
    const seen: Array<[boolean, OrderBook | undefined, string]> = [];
    const off = store.subscribe('BBCA', (l, d, m) => seen.push([l, d, m]));
    expect(seen).toEqual([[true, undefined, '']]);
    await flush();
    expect(calls.map((c) => c.code)).toEqual(['BBCA']);
    calls[0].answer(ok(snapshot()));
    await flush();
    const book = seen.at(-1)![1]!;
    expect(seen.at(-1)).toEqual([false, book, '']);
    expect(book.bids[0]).toMatchObject({ price: 1000, priceFormatted: '1,000', lotFormatted: '10', freqFormatted: '2' });
    expect(bookCommands()).toEqual(['sub|market|order_book|BBCA']);

    h.ws.receive('order_book$BBCA?B|15|3|995:5:1');
    expect(seen.at(-1)![1]).toBe(book);
    expect(book.bids.map((l) => l.price)).toEqual([1000, 995]);
    h.ws.receive('order_book$BBCA?B|15|3|');
    expect(book.totalBidLot).toBe(15);
    expect(seen).toHaveLength(4);

    off();
    expect(bookCommands()).toEqual(['sub|market|order_book|BBCA', 'unsub|market|order_book|BBCA']);
    h.ws.receive('order_book$BBCA?B|15|3|990:5:1');
    expect(seen).toHaveLength(4);
  });

  it('a second listener while the snapshot is pending hears loading at once, without a second request', async () => {
    store.subscribe('BBCA', () => {});
    const second = vi.fn();
    store.subscribe('BBCA', second);
    expect(second).toHaveBeenCalledWith(true, undefined, '');
    await flush();
    expect(calls).toHaveLength(1);
  });

  it('the last listener leaving before the answer: the answer is dropped and no unsubscription goes out', async () => {
    const cb = vi.fn();
    const off = store.subscribe('BBCA', cb);
    await flush();
    off();
    calls[0].answer(ok(snapshot()));
    await flush();
    expect(cb).toHaveBeenCalledTimes(1);
    expect(bookCommands()).toEqual([]);
  });

  it.each([
    { name: '404: an empty book without message', answer: { success: false, code: 404, message: 'Not found' }, message: '' },
    { name: 'other failure: the server message', answer: { success: false, code: 500, message: 'Boom' }, message: 'Boom' },
    { name: 'failure without text', answer: { success: false, code: 500, message: '' }, message: 'REQUEST_FAILED' },
  ])('$name; frames then build on the empty book, and the next listener fetches again', async ({ answer, message }) => {
    const cb = vi.fn();
    store.subscribe('BBCA', cb);
    await flush();
    calls[0].answer(answer as ApiResult<OrderBook>);
    await flush();
    const [loading, book, text] = cb.mock.lastCall!;
    expect([loading, book.bids, book.offers, text]).toEqual([false, [], [], message]);
    expect(bookCommands()).toEqual(['sub|market|order_book|BBCA']);
    h.ws.receive('order_book$BBCA?B|1|1|1000:1:1');
    expect(book.bids).toHaveLength(1);
    store.subscribe('BBCA', () => {});
    await flush();
    expect(calls).toHaveLength(2);
  });

  it('waits 200 ms once when the connection is not open, then asks anyway', async () => {
    h.dispose?.();
    h.dispose = undefined;
    make();
    store.subscribe('TLKM', () => {});
    await flush();
    expect(calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(SNAPSHOT_WAIT_MS);
    expect(calls.map((c) => c.code)).toEqual(['TLKM']);
    calls[0].answer(ok(snapshot()));
    await flush();
    expect(bookCommands()).toEqual([]);
  });

  it('after a reconnection every code in use is fetched and subscribed again, the old book shown meanwhile', async () => {
    const cb = vi.fn();
    store.subscribe('BBCA', cb);
    await flush();
    calls[0].answer(ok(snapshot()));
    await flush();
    const old = cb.mock.lastCall![1];
    await h.drop();
    await h.open();
    expect(cb).toHaveBeenLastCalledWith(true, old, '');
    await flush();
    expect(calls).toHaveLength(2);
    calls[1].answer(ok(snapshot(990, 995)));
    await flush();
    expect(cb.mock.lastCall![1].bids[0].price).toBe(990);
    expect(h.factory.last.sent.filter((c) => c.includes('order_book'))).toEqual(['sub|market|order_book|BBCA']);
  });

  it('frames before the first snapshot answer are ignored and not queued', async () => {
    const cb = vi.fn();
    store.subscribe('BBCA', cb);
    await flush();
    h.ws.receive('order_book$BBCA?B|1|1|900:1:1');
    calls[0].answer(ok(snapshot()));
    await flush();
    expect(cb.mock.lastCall![1].bids.map((l: { price: number }) => l.price)).toEqual([1000]);
  });
});

describe('useOrderBook', () => {
  it('follows its code, drops the old book at once, and calls onFirstData once', async () => {
    const view = useOrderBook('BBCA', store);
    await flush();
    calls[0].answer(ok(snapshot()));
    await flush();
    expect(view.data.value?.bids[0].price).toBe(1000);
    const first = vi.fn();
    view.setCode('TLKM', first);
    expect([view.code.value, view.loading.value, view.data.value]).toEqual(['TLKM', true, undefined]);
    expect(bookCommands()).toContain('unsub|market|order_book|BBCA');
    await flush();
    calls[1].answer(ok(snapshot(2000, 2010)));
    await flush();
    expect(view.data.value?.bids[0].price).toBe(2000);
    h.ws.receive('order_book$TLKM?B|1|1|2005:1:1');
    expect(first).toHaveBeenCalledTimes(1);
    expect(first.mock.calls[0][0].bids[0].price).toBe(2005);
    view.setCode('TLKM', vi.fn());
    expect(calls).toHaveLength(2);
    view.destroy();
    expect(bookCommands().at(-1)).toBe('unsub|market|order_book|TLKM');
  });

  it('redraws stream frames once per animation frame, a snapshot or a code change at once', async () => {
    const frames: Array<() => void> = [];
    const paint = () => frames.splice(0).forEach((run) => run());
    const view = useOrderBook('BBCA', store, (run) => {
      frames.push(run);
      return () => frames.splice(frames.indexOf(run), 1);
    });
    await flush();
    calls[0].answer(ok(snapshot()));
    await flush();
    const afterSnapshot = view.revision.value;
    expect(view.data.value?.bids[0].price).toBe(1000);
    for (const price of [1001, 1002, 1003]) h.ws.receive(`order_book$BBCA?B|1|1|${price}:1:1`);
    expect([view.revision.value, frames.length]).toEqual([afterSnapshot, 1]);
    paint();
    expect(view.revision.value).toBe(afterSnapshot + 1);
    expect(view.data.value?.bids.map((l) => l.price)).toContain(1003);
    paint();
    expect(view.revision.value).toBe(afterSnapshot + 1);
    // A code change drops the frame still to be drawn.
    h.ws.receive('order_book$BBCA?B|1|1|1004:1:1');
    view.setCode('TLKM');
    expect([view.loading.value, frames.length]).toEqual([true, 0]);
    view.destroy();
  });

  it('an empty code subscribes nothing', async () => {
    const view = useOrderBook('', store);
    await flush();
    expect([calls.length, view.data.value, view.loading.value]).toEqual([0, undefined, false]);
  });
});
