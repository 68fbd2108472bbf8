import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { writable } from 'svelte/store';
import type { Balance } from '../../stream/parse/tradeFrames';
import type { LivePrice } from '../../stream/parse/price';
import type { Company } from '../../stream/live/types';
import { BalanceStore } from '../balance/BalanceStore';
import { openOrderLevels } from '../orders/levels';
import { useOpenOrderLevels, useOrders, useOrdersOfCode } from '../orders/hooks';
import { OrderStore } from '../orders/OrderStore';
import type { Order } from '../orders/types';
import { usePosition } from '../positions/hooks';
import { PositionStore } from '../positions/PositionStore';
import type { Position } from '../positions/types';
import { FakeTrade, orderPayload, PendingCalls, tokenStore } from '../testing/fakeTrade';
import { portfolioSummary, usePortfolioSummary } from './summary';

const order = (o: Partial<Order> & { id: number }): Order => ({
  jatsId: '', jatsIdInt: 0n, status: 'OPEN', code: 'BBCA', type: 'BUY', board: 'RG', price: 1000, qty: 10, done: 0,
  gtc: false, expiry: 'day', orderType: 'limit', createdAt: '', message: '', reqId: '', ...o,
});

const balance = (b: Partial<Balance> = {}): Balance => ({
  totalCash: 0, cash: 0, maxLimit: 0, open: 0, rdnCash: 0, potensial: 0, multiplier: 1, doneBuy: 0, doneSell: 0, useMaxLimit: 0, ...b,
});

const pos = (code: string, total: number, avgPrice: number, price: number, companyPrice?: number): Position => ({
  code, available: total, total, avgPrice, price,
  ...(companyPrice === undefined ? {} : { company: { code, price: { current: companyPrice } } as unknown as Company }),
});

const live = (code: string, current: number): LivePrice => ({ code, current, change: 0, changeP: 0, open: 0, high: 0, low: 0 });

describe('openOrderLevels', () => {
  it('adds up the remaining lots of the code\'s orders in progress per side and price', () => {
    const orders = [
      order({ id: 1, qty: 10, done: 3, price: 1000 }),
      order({ id: 2, qty: 5, price: 1000 }),
      order({ id: 3, qty: 4, price: 995, status: 'SUBMITTED' }),
      order({ id: 4, qty: 7, price: 1010, type: 'SELL', status: 'PENDING' }),
      order({ id: 5, qty: 9, price: 1000, status: 'MATCHED', done: 9 }),
      order({ id: 6, qty: 9, price: 1000, status: 'WITHDRAWN' }),
      order({ id: 7, qty: 9, price: 1000, code: 'TLKM' }),
    ];
    expect(openOrderLevels(orders, 'BBCA')).toEqual({
      buy: { count: 3, qty: 16, items: { 1000: { count: 2, qty: 12 }, 995: { count: 1, qty: 4 } } },
      sell: { count: 1, qty: 7, items: { 1010: { count: 1, qty: 7 } } },
    });
  });

  it.each([
    ['no code', [order({ id: 1 })], ''],
    ['no list', undefined, 'BBCA'],
  ])('is zero on both sides with %s', (_n, list, code) => {
    expect(openOrderLevels(list, code)).toEqual({ buy: { count: 0, qty: 0, items: {} }, sell: { count: 0, qty: 0, items: {} } });
  });
});

describe('portfolioSummary', () => {
  it.each([
    {
      name: 'no positions and no balance',
      positions: [] as Position[],
      balance: undefined,
      prices: {} as Record<string, LivePrice>,
      want: { invested: 0, marketValue: 0, pnl: { value: 0, valueP: 0 }, open: 0, totalEquity: 0, cash: undefined, maxLimit: undefined },
    },
    {
      name: 'live price, else the company\'s, else the position\'s',
      positions: [pos('A', 100, 1000, 1100, 1200), pos('B', 200, 500, 450, 480), pos('C', 100, 100, 90)],
      balance: balance({ cash: 5000, open: 700, maxLimit: 9 }),
      prices: { A: live('A', 1300) } as Record<string, LivePrice>,
      // invested 100,000 + 100,000 + 10,000; market 130,000 + 96,000 + 9,000
      want: {
        invested: 210000, marketValue: 235000, pnl: { value: 25000, valueP: (25000 / 210000) * 100 },
        open: 700, totalEquity: 240000, cash: 5000, maxLimit: 9,
      },
    },
  ])('$name', ({ positions, balance: b, prices, want }) => {
    expect(portfolioSummary(positions, b, prices, false)).toMatchObject({ ...want, stocks: positions, prices });
  });
});

describe('hooks over the stores', () => {
  let trade: FakeTrade;
  let orders: PendingCalls<Order[]>;
  let orderStore: OrderStore;

  beforeEach(async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    trade = new FakeTrade();
    orders = new PendingCalls<Order[]>();
    orderStore = new OrderStore({ stream: trade.socket, getOrders: orders.call, key: () => 'A_FIX' });
    await trade.open();
  });

  afterEach(() => {
    trade.close();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('useOpenOrderLevels follows the code and the live orders', async () => {
    const token = tokenStore();
    const levels = useOpenOrderLevels({ store: orderStore, token, code: 'BBCA' });
    await orders.answer([order({ id: 1, qty: 10, done: 3 }), order({ id: 2, qty: 5 })]);
    expect(levels.data.value.buy).toEqual({ count: 2, qty: 12, items: { 1000: { count: 2, qty: 12 } } });
    trade.frame('order', orderPayload({ action: 'M', status: 'OPEN', id: 2, qty: 5, done: 5, code: 'BBCA', type: 'BUY', board: 'RG' }));
    expect(levels.data.value.buy).toEqual({ count: 1, qty: 7, items: { 1000: { count: 1, qty: 7 } } });
    levels.code.value = '';
    expect(levels.data.value.buy.count).toBe(0);
    levels.destroy();
    expect(orderStore.subscriberCount).toBe(0);
  });

  it('hooks hold no subscription without a trading token and subscribe again for a new one', async () => {
    const token = tokenStore('');
    const view = useOrders({ store: orderStore, token });
    expect(orderStore.subscriberCount).toBe(0);
    token.set('t1');
    expect(orderStore.subscriberCount).toBe(1);
    await orders.answer([order({ id: 1 })]);
    expect(view.data.value).toHaveLength(1);
    token.set('t2');
    expect(orderStore.subscriberCount).toBe(1);
    expect(trade.sent).toEqual(['sub|portfolio|order|A_FIX', 'unsub|portfolio|order|A_FIX']);
    await orders.answer([order({ id: 1 }), order({ id: 2 })]);
    expect(view.data.value).toHaveLength(2);
    token.set('');
    expect(view.data.value).toBeUndefined();
    expect(orderStore.subscriberCount).toBe(0);
  });

  it('a failed refetch leaves the hook\'s last list and error, and ends its loading', async () => {
    const view = useOrdersOfCode({ store: orderStore, token: tokenStore(), code: 'BBCA' });
    const notes = vi.fn();
    const all = useOrders({ store: orderStore, token: tokenStore() });
    all.onNotify(notes);
    await orders.answer([order({ id: 1 }), order({ id: 2, code: 'TLKM' })]);
    expect(view.data.value.map((o) => o.id)).toEqual([1]);
    await trade.reconnect();
    expect(view.loading.value).toBe(true);
    await orders.answer(undefined, false, 'Down');
    expect(view.data.value.map((o) => o.id)).toEqual([1]);
    expect([view.loading.value, view.error.value]).toEqual([false, '']);
    expect(orderStore.error).toBe('Down');
    orderStore.merge({ action: 'O', status: 'OPEN', id: 3, jatsId: '', price: 1, qty: 1, createdAt: '', message: '', expiry: '', orderType: '', done: 0, code: 'BBCA', type: 'BUY', board: 'RG', gtc: false, reqId: '', fromWithdraw: false, fromAmend: false });
    expect(notes).toHaveBeenCalledWith(expect.anything(), expect.objectContaining({ id: 3 }), true, []);
  });

  it('usePortfolioSummary combines positions, balance and the live prices of the held codes', async () => {
    const stocks = new PendingCalls<Position[]>();
    const bal = new PendingCalls<Balance>();
    const positions = new PositionStore({ stream: trade.socket, getStocks: stocks.call, key: () => 'A_FIX' });
    const balances = new BalanceStore({ stream: trade.socket, getBalance: bal.call, key: () => 'A_FIX' });
    const prices = writable<Record<string, LivePrice>>({});
    const setCodes = vi.fn();
    const summary = usePortfolioSummary({
      positions,
      balance: balances,
      token: tokenStore(),
      livePrices: () => ({ data: prices, setCodes, destroy: vi.fn() }),
    });
    expect(summary.value).toMatchObject({ invested: 0, marketValue: 0, pnl: { value: 0, valueP: 0 }, totalEquity: 0 });
    expect(setCodes).not.toHaveBeenCalled();
    await stocks.answer([pos('BBCA', 200, 9000, 9100), pos('TLKM', 100, 3000, 3000, 3100)]);
    await bal.answer(balance({ cash: 1_000_000, open: 50_000, maxLimit: 2_000_000 }));
    expect(setCodes).toHaveBeenLastCalledWith(['BBCA', 'TLKM']);
    expect(summary.value).toMatchObject({
      loading: false, invested: 2_100_000, marketValue: 2_130_000, open: 50_000, cash: 1_000_000, maxLimit: 2_000_000, totalEquity: 3_130_000,
    });
    prices.set({ BBCA: live('BBCA', 9500) });
    expect(summary.value.marketValue).toBe(2_210_000);
    expect(summary.value.pnl.value).toBe(110_000);
    expect(summary.value.pnl.valueP).toBeCloseTo((110_000 / 2_100_000) * 100, 10);
    trade.frame('stock', 'TLKM:100:100:3000:3050');
    expect(setCodes).toHaveBeenLastCalledWith(['TLKM']);
    expect(summary.value.stocks[0].company?.price.current).toBe(3100);
    trade.frame('stock', '');
    expect(summary.value).toMatchObject({ stocks: [], invested: 0, marketValue: 0, totalEquity: 1_000_000 });
    summary.destroy();
    expect([positions.subscriberCount, balances.subscriberCount]).toEqual([0, 0]);
  });

  it('usePosition gives the position of its code or nothing', async () => {
    const stocks = new PendingCalls<Position[]>();
    const positions = new PositionStore({ stream: trade.socket, getStocks: stocks.call, key: () => 'A_FIX' });
    const view = usePosition({ store: positions, token: tokenStore(), code: 'TLKM' });
    await stocks.answer([pos('BBCA', 250, 1, 1), pos('TLKM', 100, 1, 1)]);
    expect(view.data.value?.code).toBe('TLKM');
    view.code.value = 'ASII';
    expect(view.data.value).toBeUndefined();
  });
});
