import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Balance } from '../../stream/parse/tradeFrames';
import type { Company } from '../../stream/live/types';
import { BalanceStore } from '../balance/BalanceStore';
import { FakeTrade, PendingCalls } from '../testing/fakeTrade';
import { PositionStore } from './PositionStore';
import type { Position } from './types';

const company = (code: string, current: number) => ({ code, name: code, price: { current } }) as unknown as Company;

let trade: FakeTrade;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  trade = new FakeTrade();
});

afterEach(() => {
  trade.close();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('PositionStore', () => {
  let rest: PendingCalls<Position[]>;
  let store: PositionStore;
  beforeEach(() => {
    rest = new PendingCalls<Position[]>();
    store = new PositionStore({ stream: trade.socket, getStocks: rest.call, key: () => 'A1_FIX' });
  });

  it('starts loading, snapshots, then follows "stock" frames with the companies of the snapshot', async () => {
    expect(store.loading).toBe(true);
    await trade.open();
    const seen: Array<Position[] | undefined> = [];
    store.subscribe((d) => seen.push(d));
    await rest.answer([{ code: 'BBCA', available: 500, total: 500, avgPrice: 9000, price: 9100, company: company('BBCA', 9150) }]);
    expect(trade.sent).toEqual(['sub|portfolio|stock|A1_FIX']);
    trade.frame('stock', 'BBCA:300:500:9000.5:9200|TLKM:100:100:3000:3100|BAD:1:2');
    expect(store.data).toEqual([
      { code: 'BBCA', available: 300, total: 500, avgPrice: 9000.5, price: 9200, company: company('BBCA', 9150) },
      { code: 'TLKM', available: 100, total: 100, avgPrice: 3000, price: 3100 },
    ]);
    trade.frame('stock', '');
    expect(store.data).toEqual([]);
    expect(seen.at(-1)).toEqual([]);
  });

  it('a snapshot with rows that are not positions keeps the others', async () => {
    await trade.open();
    store.subscribe(() => {});
    await rest.answer([null, 7, { code: 'BBCA', available: 100, total: 100, avgPrice: 1, price: 1, company: null }] as never);
    expect(store.data?.map((p) => p.code)).toEqual(['BBCA']);
  });

  it('clears its data before every snapshot; an older answer arriving late is not adopted', async () => {
    await trade.open();
    store.subscribe(() => {});
    await rest.answer([{ code: 'A', available: 0, total: 100, avgPrice: 1, price: 1 }]);
    await trade.reconnect();
    expect(store.data).toBeUndefined();
    void store.fetchFirst();
    expect(rest.calls).toBe(3);
    const [older, newer] = rest.pending.splice(0, 2);
    newer({ success: true, code: 200, data: [{ code: 'NEW', available: 0, total: 100, avgPrice: 1, price: 1 }] });
    await vi.advanceTimersByTimeAsync(0);
    older({ success: true, code: 200, data: [{ code: 'OLD', available: 0, total: 100, avgPrice: 1, price: 1 }] });
    await vi.advanceTimersByTimeAsync(0);
    expect(store.data?.map((p) => p.code)).toEqual(['NEW']);
  });
});

describe('BalanceStore', () => {
  let rest: PendingCalls<Balance>;
  let store: BalanceStore;
  const balance: Balance = {
    totalCash: 1, cash: 2, maxLimit: 3, open: 4, rdnCash: 5, potensial: 6, multiplier: 2, doneBuy: 8, doneSell: 9, useMaxLimit: 0,
  };
  beforeEach(() => {
    rest = new PendingCalls<Balance>();
    store = new BalanceStore({ stream: trade.socket, getBalance: rest.call, key: () => 'A1_OUCH' });
  });

  it('starts idle, snapshots, then each "balance" frame replaces the record; 9 fields are ignored', async () => {
    expect(store.loading).toBe(false);
    await trade.open();
    const seen = vi.fn();
    store.subscribe(seen);
    expect(seen).toHaveBeenLastCalledWith(undefined, true, '');
    await rest.answer(balance);
    expect(seen).toHaveBeenLastCalledWith(balance, false, '');
    expect(trade.sent).toEqual(['sub|portfolio|balance|A1_OUCH']);
    trade.frame('balance', '100|200.5|300|40|50|60|1.5|7|8|1');
    expect(store.data).toEqual({
      totalCash: 100, cash: 200.5, maxLimit: 300, open: 40, rdnCash: 50, potensial: 60, multiplier: 1.5, doneBuy: 7, doneSell: 8, useMaxLimit: 1,
    });
    trade.frame('balance', '1|2|3|4|5|6|7|8|9');
    expect(store.data?.totalCash).toBe(100);
  });

  it('a failed snapshot leaves no data, its message and no frame subscription; the next "open" tries again', async () => {
    await trade.open();
    store.subscribe(() => {});
    await rest.answer(undefined, false, 'Balance unavailable');
    expect([store.data, store.loading, store.error]).toEqual([undefined, false, 'Balance unavailable']);
    expect(trade.sent).toEqual([]);
    await trade.reconnect();
    await rest.answer(balance);
    expect(store.data).toEqual(balance);
    expect(trade.sent).toEqual(['sub|portfolio|balance|A1_OUCH']);
  });
});
