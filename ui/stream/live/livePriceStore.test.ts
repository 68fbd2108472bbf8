import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flush } from '../testing/fakeWebSocket';
import { deferred, failed, MarketHarness, ok } from '../testing/market';
import type { ApiResult } from '../../session/api/apiRequest';
import type { FrameRequest } from '../../shell/store/frame';
import { LivePriceStore, type LivePriceStatus } from './livePriceStore';
import { useLivePrice, useLivePrices } from './useLivePrice';
import type { CompanyPrice, LivePrice } from './types';

const price = (code: string, current: number, prev = 1000): CompanyPrice => ({
  code, current, prev, open: prev, high: current, low: prev, change: current - prev, changeP: 0, ara: 0, arb: 0,
});

let market: MarketHarness;
let batches: Array<{ codes: string[]; answer: ReturnType<typeof deferred<ApiResult<Record<string, CompanyPrice>>>> }>;
let store: LivePriceStore;
/** Frames asked for and not yet painted; `paint()` runs them. */
let frames: Array<() => void>;
let gathering: boolean;
const paint = () => frames.splice(0).forEach((run) => run());
// Most cases hand prices over at once; the gathering cases paint by hand.
const frame: FrameRequest = (run) => {
  if (!gathering) {
    run();
    return () => {};
  }
  frames.push(run);
  return () => {
    const i = frames.indexOf(run);
    if (i >= 0) frames.splice(i, 1);
  };
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  market = new MarketHarness();
  batches = [];
  frames = [];
  gathering = false;
  store = new LivePriceStore(
    market.socket,
    {
      getPriceMany: (codes) => {
        const answer = deferred<ApiResult<Record<string, CompanyPrice>>>();
        batches.push({ codes: [...codes], answer });
        return answer.promise;
      },
    },
    frame,
  );
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function recorder() {
  const heard: Array<[LivePriceStatus, number | undefined]> = [];
  return { heard, cb: (s: LivePriceStatus, p: LivePrice | undefined) => heard.push([s, p?.current]) };
}

describe('LivePriceStore', () => {
  it('two views on one code send one "sub"; "unsub" only when the last leaves', async () => {
    await market.open();
    const a = recorder();
    const b = recorder();
    const removeA = store.subscribe('BBCA', a.cb);
    const removeB = store.subscribe('BBCA', b.cb);
    expect(market.commands()).toEqual(['sub|market|price|BBCA']);
    expect(a.heard).toEqual([['sent', undefined]]);
    expect(b.heard).toEqual([['sent', undefined]]);
    market.priceFrame('BBCA', 1050);
    expect(a.heard.at(-1)).toEqual(['sent', 1050]);
    expect(b.heard.at(-1)).toEqual(['sent', 1050]);
    removeA();
    removeA();
    expect(market.commands()).toEqual(['sub|market|price|BBCA']);
    removeB();
    expect(market.commands()).toEqual(['sub|market|price|BBCA', 'unsub|market|price|BBCA']);
    market.priceFrame('BBCA', 1100);
    expect(b.heard.at(-1)).toEqual(['sent', 1050]);
  });

  it('a view that comes while closed waits, then gets the batch price at the next open', async () => {
    const a = recorder();
    store.subscribe('BBCA', a.cb);
    store.subscribe('TLKM', () => {});
    expect(a.heard).toEqual([['waiting', undefined]]);
    await market.open();
    expect(batches.map((b) => b.codes)).toEqual([['BBCA', 'TLKM']]);
    batches[0].answer.resolve(ok({ BBCA: price('BBCA', 9000) }));
    await flush();
    expect(a.heard).toEqual([['waiting', undefined], ['sent', 9000]]);
    expect(market.commands()).toEqual(['sub|market|price|BBCA', 'sub|market|price|TLKM']);
  });

  it('every reconnect takes one batch and subscribes every held code again', async () => {
    store.subscribe('BBCA', () => {});
    for (let round = 1; round <= 3; round++) {
      await market.open();
      batches.at(-1)!.answer.resolve(ok({}));
      await flush();
      await market.drop();
    }
    expect(batches).toHaveLength(3);
    expect(market.commands()).toEqual(Array(3).fill('sub|market|price|BBCA'));
  });

  it('two opens in quick succession apply only the second batch answer', async () => {
    const a = recorder();
    store.subscribe('BBCA', a.cb);
    await market.open();
    await market.drop();
    await market.open();
    expect(batches).toHaveLength(2);
    batches[1].answer.resolve(ok({ BBCA: price('BBCA', 2000) }));
    await flush();
    batches[0].answer.resolve(ok({ BBCA: price('BBCA', 1000) }));
    await flush();
    expect(a.heard.filter(([s]) => s === 'sent')).toEqual([['sent', 2000]]);
    expect(market.commands()).toEqual(['sub|market|price|BBCA']);
  });

  it('a failed batch still subscribes, without a price; a code left meanwhile is not subscribed', async () => {
    const a = recorder();
    store.subscribe('BBCA', a.cb);
    const leave = store.subscribe('TLKM', () => {});
    await market.open();
    leave();
    batches[0].answer.resolve(failed());
    await flush();
    expect(a.heard.at(-1)).toEqual(['sent', undefined]);
    expect(market.commands()).toEqual(['unsub|market|price|TLKM', 'sub|market|price|BBCA']);
  });

  it('a code named like an object property gets no price from the batch', async () => {
    const a = recorder();
    store.subscribe('constructor', a.cb);
    await market.open();
    batches[0].answer.resolve(ok({}));
    await flush();
    expect(a.heard.at(-1)).toEqual(['sent', undefined]);
  });
});

describe('LivePriceStore once per frame', () => {
  beforeEach(() => {
    gathering = true;
  });

  it('hands each view the newest price of a code once per frame; current() has it at once', async () => {
    await market.open();
    const a = recorder();
    const b = recorder();
    store.subscribe('BBCA', a.cb);
    store.subscribe('TLKM', b.cb);
    for (const current of [1010, 1020, 1005]) market.priceFrame('BBCA', current);
    market.priceFrame('TLKM', 900);
    expect(store.current('BBCA')?.current).toBe(1005);
    expect([a.heard, b.heard]).toEqual([[['sent', undefined]], [['sent', undefined]]]);
    expect(frames).toHaveLength(2);
    paint();
    expect([a.heard.at(-1), b.heard.at(-1), a.heard.length]).toEqual([['sent', 1005], ['sent', 900], 2]);
    paint();
    expect(a.heard).toHaveLength(2);
  });

  it('the tick compares with the price last handed over, so it matches what the view showed', async () => {
    await market.open();
    const view = useLivePrice('BBCA', { store, catalog: { getPrice: () => Promise.resolve(failed()) } });
    const many = useLivePrices(['BBCA'], { store });
    const ticks: Array<[boolean | undefined, boolean | undefined]> = [];
    // One list of prices per frame.
    for (const batch of [[1000], [1010, 990, 1020], [1030, 1000], [1015, 1000]]) {
      for (const current of batch) market.priceFrame('BBCA', current);
      paint();
      ticks.push([view.tickUp.value, many.tickUps.value.BBCA]);
    }
    expect(ticks).toEqual([
      [undefined, undefined],
      [true, true],
      [false, false],
      [undefined, undefined],
    ]);
    expect([view.data.value?.current, many.data.value.BBCA.current]).toEqual([1000, 1000]);
  });

  it('a view that leaves before the frame hears nothing more; the last one leaving drops the frame', async () => {
    await market.open();
    const a = recorder();
    const b = recorder();
    const removeA = store.subscribe('BBCA', a.cb);
    const removeB = store.subscribe('BBCA', b.cb);
    market.priceFrame('BBCA', 1050);
    removeA();
    paint();
    expect([a.heard, b.heard.at(-1)]).toEqual([[['sent', undefined]], ['sent', 1050]]);
    market.priceFrame('BBCA', 1060);
    removeB();
    expect(frames).toHaveLength(0);
    expect(b.heard.at(-1)).toEqual(['sent', 1050]);
  });

  it('a reconnect snapshot is handed over at once and replaces a price still waiting for its frame', async () => {
    const a = recorder();
    store.subscribe('BBCA', a.cb);
    await market.open();
    batches[0].answer.resolve(ok({}));
    await flush();
    market.priceFrame('BBCA', 1050);
    await market.drop();
    await market.open();
    batches[1].answer.resolve(ok({ BBCA: price('BBCA', 2000) }));
    await flush();
    expect(frames).toHaveLength(0);
    expect(a.heard.at(-1)).toEqual(['sent', 2000]);
  });
});

describe('useLivePrice', () => {
  const cashPrices: Array<{ code: string; board?: string; signal?: AbortSignal }> = [];
  const catalog = {
    getPrice: (code: string, signal?: AbortSignal, board?: string) => {
      cashPrices.push({ code, board, signal });
      return Promise.resolve(code === 'BAD' ? failed() : ok(price(code, 777)));
    },
  };

  beforeEach(() => {
    cashPrices.length = 0;
  });

  it('the tick follows the price: equal none, higher true, lower false', async () => {
    await market.open();
    const view = useLivePrice('BBCA', { store, catalog });
    expect(view.status.value).toBe('sent');
    const ticks: Array<boolean | undefined> = [];
    for (const current of [1000, 1000, 1010, 1005]) {
      market.priceFrame('BBCA', current);
      ticks.push(view.tickUp.value);
    }
    expect(ticks).toEqual([undefined, undefined, true, false]);
    expect(view.data.value?.current).toBe(1005);
    view.destroy();
    expect(market.commands().at(-1)).toBe('unsub|market|price|BBCA');
  });

  it('an empty code is invalid and subscribes nothing', async () => {
    await market.open();
    const view = useLivePrice('', { store, catalog });
    expect(view.status.value).toBe('invalid');
    view.setCode('TLKM', price('TLKM', 5) as LivePrice);
    expect(view.code.value).toBe('TLKM');
    expect(market.commands()).toEqual(['sub|market|price|TLKM']);
    view.setCode('');
    expect(view.status.value).toBe('invalid');
    expect(view.data.value).toBeUndefined();
  });

  it('the cash board shows the "TN" price after 100 ms and ignores frames; off again shows the last live price', async () => {
    await market.open();
    const view = useLivePrice('BBCA', { store, catalog });
    market.priceFrame('BBCA', 1200);
    view.setCode('BBCA', undefined, true);
    expect(view.status.value).toBe('waiting');
    await vi.advanceTimersByTimeAsync(99);
    expect(cashPrices).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(cashPrices).toEqual([{ code: 'BBCA', board: 'TN', signal: expect.any(AbortSignal) }]);
    expect(view.status.value).toBe('sent');
    expect(view.data.value?.current).toBe(777);
    market.priceFrame('BBCA', 1300);
    expect(view.data.value?.current).toBe(777);
    view.setCode('BBCA', undefined, false);
    expect(view.data.value?.current).toBe(1300);
    expect(view.status.value).toBe('sent');
  });

  it('a failing cash-board price is invalid; a newer change cancels a pending one', async () => {
    await market.open();
    const view = useLivePrice('BAD', { store, catalog });
    view.setCode('BAD', undefined, true);
    await vi.advanceTimersByTimeAsync(100);
    expect(view.status.value).toBe('invalid');
    view.setCode('TLKM', undefined, true);
    await vi.advanceTimersByTimeAsync(50);
    view.setCode('TLKM', { code: 'TLKM', current: 5 } as LivePrice, false);
    await vi.advanceTimersByTimeAsync(100);
    expect(cashPrices.map((c) => c.code)).toEqual(['BAD']);
    expect(view.data.value?.current).toBe(5);
  });
});

describe('useLivePrices', () => {
  it('keeps a map per code with ticks; old codes keep their prices after setCodes', async () => {
    await market.open();
    const many = useLivePrices(['BBCA', 'TLKM', ''], { store });
    market.priceFrame('BBCA', 1000);
    market.priceFrame('BBCA', 1100);
    market.priceFrame('TLKM', 900);
    expect(many.data.value.BBCA.current).toBe(1100);
    expect(many.tickUps.value).toEqual({ BBCA: true, TLKM: undefined });
    many.setCodes(['ASII']);
    market.priceFrame('BBCA', 1200);
    expect(many.data.value.BBCA.current).toBe(1100);
    expect(many.codes.value).toEqual(['ASII']);
    many.destroy();
  });

  it('setCodes touches only the codes that changed on the stream', async () => {
    await market.open();
    const many = useLivePrices(['BBCA', 'TLKM'], { store });
    const before = market.commands().length;
    many.setCodes(['TLKM', 'BBCA']);
    expect(market.commands().slice(before)).toEqual([]);
    many.setCodes(['TLKM', 'ASII']);
    expect(market.commands().slice(before)).toEqual(['unsub|market|price|BBCA', 'sub|market|price|ASII']);
    market.priceFrame('TLKM', 950);
    expect(many.data.value.TLKM.current).toBe(950);
    many.destroy();
  });
});
