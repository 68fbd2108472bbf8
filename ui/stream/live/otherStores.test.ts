import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { flush } from '../testing/fakeWebSocket';
import { deferred, failed, MarketHarness, ok } from '../testing/market';
import { MarketStatus, type MarketStatusInfo } from '../parse/status';
import {
  MarketStatusStore,
  isMarketClosed,
  isMarketClosing,
  marketInfo,
  showsBestOrder,
  showsTheoreticalPrice,
} from './marketStatusStore';
import { MoverStore, MOVER_REFRESH_MS } from './moverStore';
import { ServerClock } from './serverClock';
import { useCompany, companyRequests } from './useCompany';
import { useMarketStatus } from './useMarketStatus';
import { useMovers } from './useMovers';
import type { Company, Mover, ServerTime } from './types';

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const S = MarketStatus;

describe('MarketStatusStore', () => {
  let market: MarketHarness;
  let answers: Array<ReturnType<typeof deferred<ApiResult<MarketStatusInfo>>>>;
  let store: MarketStatusStore;

  beforeEach(() => {
    market = new MarketHarness();
    answers = [];
    store = new MarketStatusStore(market.socket, {
      getMarketStatus: () => {
        const d = deferred<ApiResult<MarketStatusInfo>>();
        answers.push(d);
        return d.promise;
      },
    });
  });

  it('snapshots, then follows "status" frames, renews on reconnect and unsubscribes when the last leaves', async () => {
    await market.open();
    const view = useMarketStatus(store);
    const second = useMarketStatus(store);
    expect(view.loading.value).toBe(true);
    answers[0].resolve(ok({ current: S.MARKET_PRE_OPEN, prev: S.MARKET_CLOSED }));
    await flush();
    expect(answers).toHaveLength(1);
    expect(market.commands()).toEqual(['sub|market|status|TRADE']);
    expect([view.loading.value, view.data.value, view.showTheo.value, view.info.value]).toEqual([false, S.MARKET_PRE_OPEN, true, 'open']);
    market.ws.receive('status$TRADE|1|2');
    expect([view.data.value, view.prev.value, view.info.value]).toEqual([S.MARKET_BREAK, S.MARKET_PRE_OPEN, 'open']);
    market.ws.receive('status$TRADE|1|3');
    expect(second.info.value).toBe('break');

    await market.drop();
    await market.open();
    // The new snapshot's first report carries no status; the views keep the last one.
    expect(view.loading.value).toBe(true);
    expect(view.data.value).toBe(S.MARKET_BREAK);
    answers[1].resolve(ok({ current: S.MARKET_SECOND_SESSION, prev: S.MARKET_BREAK }));
    await flush();
    expect(view.data.value).toBe(S.MARKET_SECOND_SESSION);
    expect(market.commands()).toEqual(['sub|market|status|TRADE', 'sub|market|status|TRADE']);

    view.destroy();
    expect(market.commands()).toHaveLength(2);
    second.destroy();
    expect(market.commands().at(-1)).toBe('unsub|market|status|TRADE');
  });

  it('a failed snapshot sets the error and subscribes nothing until the next open', async () => {
    await market.open();
    const view = useMarketStatus(store);
    answers[0].resolve(failed('Service down'));
    await flush();
    expect([view.loading.value, view.error.value, view.isClosed.value]).toEqual([false, 'Service down', true]);
    expect(market.commands()).toEqual([]);
  });

  it('a snapshot that answers after everyone left subscribes nothing', async () => {
    await market.open();
    const view = useMarketStatus(store);
    view.destroy();
    answers[0].resolve(ok({ current: 3, prev: 2 }));
    await flush();
    expect(market.commands()).toEqual(['unsub|market|status|TRADE']);
  });

  it.each([
    [undefined, undefined, { closed: true, theo: false, best: false, closing: false, info: 'closed' }],
    [S.MARKET_CLOSED, S.MARKET_POST_TRADE, { closed: true, theo: false, best: true, closing: false, info: 'closed' }],
    [S.MARKET_BREAK, S.MARKET_PRE_OPEN, { closed: false, theo: false, best: false, closing: false, info: 'open' }],
    [S.MARKET_BREAK, S.MARKET_FIRST_SESSION, { closed: false, theo: false, best: false, closing: false, info: 'break' }],
    [S.MARKET_PRE_OPEN, S.MARKET_CLOSED, { closed: false, theo: true, best: true, closing: false, info: 'open' }],
    [S.MARKET_FIRST_SESSION, S.MARKET_BREAK, { closed: false, theo: false, best: false, closing: false, info: 'open' }],
    [S.MARKET_PRE_CLOSE, S.MARKET_SECOND_SESSION, { closed: false, theo: true, best: true, closing: true, info: 'open' }],
    [S.MARKET_RANDOM_CLOSE, S.MARKET_PRE_CLOSE, { closed: false, theo: true, best: true, closing: true, info: 'open' }],
    [S.MARKET_POST_TRADE, S.MARKET_RANDOM_CLOSE, { closed: false, theo: false, best: true, closing: true, info: 'open' }],
  ])('status %s after %s', (current, prev, expected) => {
    expect({
      closed: isMarketClosed(current),
      theo: showsTheoreticalPrice(current),
      best: showsBestOrder(current),
      closing: isMarketClosing(current),
      info: marketInfo(current, prev),
    }).toEqual(expected);
  });
});

describe('serverClock', () => {
  it('adds the whole round trip at the sync, ticks every second and syncs again after 60 s', async () => {
    let wall = 5_000_000;
    let mono = 0;
    const calls: number[] = [];
    const clock = new ServerClock(
      {
        getServerTime: async () => {
          calls.push(wall);
          mono += 200;
          return ok<ServerTime>({ millis: 1_000_000 });
        },
      },
      { now: () => wall, monotonic: () => mono },
    );
    expect(clock.time.value).toBeUndefined();
    clock.start();
    clock.start();
    await flush();
    expect(clock.value.value).toBe(1_000_200);
    expect(clock.time.value).toMatch(/^\d\d:\d\d:\d\d [AP]M$/);
    wall += 1000;
    await vi.advanceTimersByTimeAsync(1000);
    expect(clock.value.value).toBe(1_001_200);
    await vi.advanceTimersByTimeAsync(58_999);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(2);
    clock.stop();
    expect([clock.value.value, clock.time.value, clock.running]).toEqual([0, undefined, false]);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(calls).toHaveLength(2);
  });

  it('retries every 10 s after a failure; time stays empty; a stop mid-call wins', async () => {
    const pending: Array<ReturnType<typeof deferred<ApiResult<ServerTime>>>> = [];
    const clock = new ServerClock({
      getServerTime: () => {
        const d = deferred<ApiResult<ServerTime>>();
        pending.push(d);
        return d.promise;
      },
    });
    clock.start();
    pending[0].resolve(failed('down'));
    await flush();
    expect(clock.time.value).toBeUndefined();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(pending).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(pending).toHaveLength(2);
    clock.stop();
    pending[1].resolve(ok({ millis: 1_000_000 }));
    await flush();
    expect(clock.value.value).toBe(0);
    await vi.advanceTimersByTimeAsync(100_000);
    expect(pending).toHaveLength(2);
  });
});

describe('MoverStore', () => {
  const mover = (code: string): Mover => ({ detail: { code } as Company, val: 1, vol: 1, freq: 1, curr: 1, change: 0, changeP: 0 });
  let calls: Array<{ type: string; count?: number; answer: ReturnType<typeof deferred<ApiResult<Mover[]>>> }>;
  let store: MoverStore;

  beforeEach(() => {
    calls = [];
    store = new MoverStore({
      getMovers: (type, count) => {
        const answer = deferred<ApiResult<Mover[]>>();
        calls.push({ type, count, answer });
        return answer.promise;
      },
    });
  });

  const answerLast = async (result: ApiResult<Mover[]>) => {
    calls.at(-1)!.answer.resolve(result);
    await flush();
  };

  it('one timer per type, re-armed 10 s after each answer; a failure keeps the old list', async () => {
    const a = useMovers('gainer', store);
    const b = useMovers('gainer', store);
    expect(calls.map((c) => [c.type, c.count])).toEqual([['gainer', 20]]);
    expect(a.loading.value).toBe(true);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(calls).toHaveLength(1);
    await answerLast(ok([mover('BBCA')]));
    expect(a.data.value?.map((m) => m.detail.code)).toEqual(['BBCA']);
    expect(b.loading.value).toBe(false);
    await vi.advanceTimersByTimeAsync(MOVER_REFRESH_MS - 1);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(2);
    await answerLast(failed('Timeout'));
    expect(a.data.value?.map((m) => m.detail.code)).toEqual(['BBCA']);
    expect(a.message.value).toBe('Timeout');
    await vi.advanceTimersByTimeAsync(MOVER_REFRESH_MS);
    expect(calls).toHaveLength(3);
    a.destroy();
    b.destroy();
    await answerLast(ok([]));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(calls).toHaveLength(3);
    expect(store.polling('gainer')).toBe(false);
  });

  it('a subscriber that leaves and comes back mid-fetch never doubles the polling', async () => {
    const first = useMovers('loser', store);
    first.destroy();
    const again = useMovers('loser', store);
    expect(calls).toHaveLength(2);
    calls[0].answer.resolve(ok([mover('OLD')]));
    calls[1].answer.resolve(ok([mover('NEW')]));
    await flush();
    expect(again.data.value?.map((m) => m.detail.code)).toEqual(['NEW']);
    for (let i = 0; i < 5; i++) {
      await vi.advanceTimersByTimeAsync(MOVER_REFRESH_MS);
      await answerLast(ok([]));
    }
    // One fetch per period after the second start: the stale answer armed nothing.
    expect(calls).toHaveLength(7);
    again.destroy();
  });

  it('setType drops the old type and clears the list', async () => {
    const view = useMovers('gainer', store);
    await answerLast(ok([mover('A')]));
    view.setType('value');
    expect(view.data.value).toBeUndefined();
    expect(store.polling('gainer')).toBe(false);
    expect(calls.at(-1)!.type).toBe('value');
    const none = useMovers('', store);
    expect(none.data.value).toBeUndefined();
    view.destroy();
  });
});

describe('useCompany', () => {
  it('hooks share the request in flight; setData makes a late answer void', async () => {
    const answers: Array<ReturnType<typeof deferred<ApiResult<Company>>>> = [];
    const source = {
      getByCode: () => {
        const d = deferred<ApiResult<Company>>();
        answers.push(d);
        return d.promise;
      },
    };
    const a = useCompany('BBCA', source);
    const b = useCompany('BBCA', source);
    expect(answers).toHaveLength(1);
    expect(companyRequests.has('BBCA')).toBe(true);
    b.setData({ code: 'TLKM', name: 'Telkom' } as Company);
    answers[0].resolve(ok({ code: 'BBCA', name: 'Bank' } as Company));
    await flush();
    expect(companyRequests.has('BBCA')).toBe(false);
    expect([a.loading.value, a.data.value?.name]).toEqual([false, 'Bank']);
    expect([b.code.value, b.data.value?.name]).toEqual(['TLKM', 'Telkom']);

    a.code.value = 'ZZZZ';
    expect(answers).toHaveLength(2);
    answers[1].resolve(failed('Not found', 404));
    await flush();
    expect([a.message.value, a.data.value?.name]).toEqual(['Not found', 'Bank']);
    a.code.value = '';
    expect(answers).toHaveLength(2);
  });

  it('an answer for a code no longer shown is ignored', async () => {
    const answers: Array<ReturnType<typeof deferred<ApiResult<Company>>>> = [];
    const source = { getByCode: () => { const d = deferred<ApiResult<Company>>(); answers.push(d); return d.promise; } };
    const view = useCompany('AAAA', source);
    view.code.set('BBBB');
    answers[1].resolve(ok({ code: 'BBBB' } as Company));
    answers[0].resolve(ok({ code: 'AAAA' } as Company));
    await flush();
    expect(view.data.value?.code).toBe('BBBB');
  });
});
