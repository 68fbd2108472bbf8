import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import type { Balance } from '../../stream/parse/tradeFrames';
import { MarketStatus } from '../../stream/parse/status';
import { BalanceStore } from '../balance/BalanceStore';
import { FakeTrade, flush, PendingCalls, tokenStore } from '../testing/fakeTrade';
import {
  buyLimit,
  checkFastOrder,
  checkRegularOrder,
  estimateLots,
  fastMaxLots,
  fastOrderOverLimit,
  feesOf,
  finalPrice,
  leverageFactor,
  LIMIT_TEXTS,
  maxBuyLots,
  maxCashLots,
  maxSellLots,
  orderInputProblem,
  percentLots,
  speedMaxSellLots,
  speedOrderDisabled,
  tradingLimit,
  withAmendedBuy,
  type RegularOrderInput,
} from './rules';
import { useTradingLimit } from './useTradingLimit';
import { formatNumber } from '../../shell/format/number';
import { lotsFromSlider } from '../speed/speedOrder';

const balance = (b: Partial<Balance> = {}): Balance => ({
  totalCash: 0, cash: 0, maxLimit: 0, open: 0, rdnCash: 0, potensial: 0, multiplier: 1, doneBuy: 0, doneSell: 0, useMaxLimit: 0, ...b,
});

const example = balance({ potensial: 10_000_000, cash: 20_000_000, open: 5_000_000, multiplier: 2 });

describe('trading limit', () => {
  it.each([
    { name: 'no balance', b: undefined, haircut: 30, want: 0 },
    { name: 'useMaxLimit 1 ignores the haircut', b: balance({ useMaxLimit: 1, maxLimit: 50_000_000, cash: 1 }), haircut: 30, want: 50_000_000 },
    { name: 'useMaxLimit 1 without a haircut', b: balance({ useMaxLimit: 1, maxLimit: 50_000_000 }), haircut: undefined, want: 50_000_000 },
    { name: 'haircut 30 %: v 1.7', b: example, haircut: 30, want: 39_000_000 },
    { name: 'before the haircut arrives: no leverage', b: example, haircut: undefined, want: 25_000_000 },
    { name: 'haircut 100 %: no leverage', b: example, haircut: 100, want: 25_000_000 },
    { name: 'haircut 0 %: the full multiplier', b: example, haircut: 0, want: 10_000_000 + 40_000_000 - 5_000_000 },
  ])('$name', ({ b, haircut, want }) => {
    expect(tradingLimit(b, haircut)).toBeCloseTo(want, 6);
  });

  it.each([
    [2, 0.3, 1.7],
    [2, 1, 1],
    [3, 0, 3],
  ])('multiplier %s, haircut %s: v = %s', (m, h, v) => {
    expect(leverageFactor(m, h)).toBeCloseTo(v, 12);
  });
});

describe('which limit a buy uses', () => {
  const sources = { tradable: 39_000_000, cash: 15_000_000, rdnCash: 7_000_000 };
  it.each([
    ['regular', { cashMarket: true }, 7_000_000],
    ['regular', { choice: 'limit' as const }, 39_000_000],
    ['regular', {}, 39_000_000],
    ['regular', { choice: 'cash' as const }, 15_000_000],
    ['speed', { choice: 'cash' as const }, 39_000_000],
    ['fast', {}, 39_000_000],
  ] as const)('%s %j -> %s', (surface, options, want) => {
    expect(buyLimit(surface, sources, options)).toBe(want);
  });

  it('an amended buy adds its own cost', () => {
    expect(withAmendedBuy(1_000_000, { qty: 2, price: 1000 }, 0.0015)).toBeCloseTo(1_000_000 + 200_300, 6);
    expect(withAmendedBuy(1_000_000, undefined, 0.0015)).toBe(1_000_000);
  });
});

describe('derived quantities', () => {
  it.each([
    { name: 'price 1,000, fee 0.0015, limit 10,000,000', got: () => maxBuyLots(10_000_000, 1000, 0.0015), want: 99 },
    { name: 'an exact multiple is not lost to rounding', got: () => maxBuyLots(100_150 * 99, 1000, 0.0015), want: 99 },
    { name: 'price 0 gives 0 lots', got: () => maxBuyLots(10_000_000, 0, 0.0015), want: 0 },
    { name: '250 shares: 2 lots in the regular form', got: () => maxSellLots(250), want: 2 },
    { name: '250 shares amending a sell of 3', got: () => maxSellLots(250, 3), want: 5 },
    { name: '250 shares: 2.5 in the speed order', got: () => speedMaxSellLots(250), want: 2.5 },
    { name: '75 % of 99', got: () => percentLots(99, 75), want: 74 },
    { name: '100 % of 99', got: () => percentLots(99, 100), want: 99 },
    { name: '25 % of 3', got: () => percentLots(3, 25), want: 0 },
    { name: 'Max Cash: cash 1,000,000 at 500', got: () => maxCashLots(1_000_000, 500, 0.0015), want: 19 },
    { name: 'fast Max Limit at price 0', got: () => fastMaxLots(1_000_000, 0, 0), want: 0 },
  ])('$name -> $want', ({ got, want }) => {
    expect(got()).toBe(want);
  });

  it.each([
    { amount: 1_000_000, price: 0, isBuy: true, want: undefined },
    { amount: 0, price: 1000, isBuy: true, want: undefined },
    { amount: 1_000_000, price: 1000, isBuy: true, want: 9 },
    { amount: 1_000_000, price: 1000, isBuy: false, want: 10 },
    { amount: 500_000, price: 2500, isBuy: false, want: 2 },
  ])('estimate by value $amount at $price (buy $isBuy) -> $want', ({ amount, price, isBuy, want }) => {
    expect(estimateLots(amount, price, isBuy, { buyFee: 0.0015, sellFee: 0.0025 })).toBe(want);
  });

  it.each([
    [{ orderType: 'limit', isBuy: true, price: 1000, bestOffer: 1010, current: 1005 }, 1000],
    [{ orderType: 'market', isBuy: true, price: 0, bestOffer: 1010, bestBid: 1000, current: 1005 }, 1010],
    [{ orderType: 'market', isBuy: false, price: 0, bestOffer: 1010, bestBid: 1000, current: 1005 }, 1000],
    [{ orderType: 'market', isBuy: true, price: 0, current: 1005 }, 1005],
  ])('final price %j -> %s', (s, want) => {
    expect(finalPrice(s)).toBe(want);
  });

  it('fees are 0 when missing', () => {
    expect(feesOf(undefined)).toEqual({ buyFee: 0, sellFee: 0 });
    expect(feesOf({ buyFee: 0.0015 })).toEqual({ buyFee: 0.0015, sellFee: 0 });
  });
});

describe('money at an exact limit', () => {
  // Figures whose cost equals the limit to the sen, though the products of binary fractions land a hair off.
  const exact = [
    { limit: 520_780, price: 52, lots: 100 },
    { limit: 510_765, price: 51, lots: 100 },
    { limit: 100_150 * 99, price: 1000, lots: 99 },
    { limit: 1_001_500, price: 50, lots: 200 },
  ];
  const fee = 0.0015;
  const regular = (limit: number, price: number, lots: number) =>
    checkRegularOrder({ isBuy: true, lots, orderType: 'limit', price, finalPrice: price, buyFee: fee, limit, cash: limit, maxSellLots: 0 });

  it.each(exact)('Rp $limit at $price: "Max" gives $lots lots and every check lets them go', ({ limit, price, lots }) => {
    expect(maxBuyLots(limit, price, fee)).toBe(lots);
    expect(percentLots(maxBuyLots(limit, price, fee), 100)).toBe(lots);
    expect(maxCashLots(limit, price, fee)).toBe(lots);
    expect(fastMaxLots(limit, price, fee)).toBe(lots);
    expect(lotsFromSlider('Buy', limit, price, fee)).toBe(lots);
    const check = regular(limit, price, lots);
    expect([check.disabled, check.insufficientTrading, check.notice]).toEqual([false, undefined, undefined]);
    expect(checkFastOrder({ isBuy: true, lots, price, tradable: limit, buyFee: fee })).toBeNull();
    expect(fastOrderOverLimit(lots, price, limit, fee)).toBe(false);
    expect(speedOrderDisabled({ isBuy: true, lots, price, available: 0, tradable: limit, buyFee: fee })).toBe(false);
  });

  it.each(exact)('Rp $limit at $price: one lot more is refused by every check', ({ limit, price, lots }) => {
    const more = lots + 1;
    expect(regular(limit, price, more).insufficientTrading?.text).toBe(formatNumber(price * 100 * (1 + fee)));
    expect(checkFastOrder({ isBuy: true, lots: more, price, tradable: limit, buyFee: fee })).toBe(LIMIT_TEXTS.insufficientBalance);
    expect(fastOrderOverLimit(more, price, limit, fee)).toBe(true);
    expect(speedOrderDisabled({ isBuy: true, lots: more, price, available: 0, tradable: limit, buyFee: fee })).toBe(true);
  });

  it('a sen short of the cost is short', () => {
    expect(regular(520_779.99, 52, 100)).toMatchObject({ disabled: true, insufficientTrading: { shortfall: 0.01 } });
    expect(maxBuyLots(520_779.99, 52, fee)).toBe(99);
  });
});

describe('figures that cannot go out as typed', () => {
  it.each([
    { input: { price: 1005, lots: 3, split: 2 }, want: undefined },
    { input: { price: 1003, lots: 3 }, want: 'Price must be a multiple of 5 at this price' },
    { input: { price: 1000.5, lots: 3 }, want: 'Price must be a multiple of 5 at this price' },
    { input: { price: 150.5 }, want: 'Price must be a multiple of 1 at this price' },
    { input: { price: 1005, lots: 2.5 }, want: 'Lot must be a whole number' },
    { input: { price: 1005, lots: 3, split: 2.5 }, want: 'Split must be a whole number from 1 to 32' },
    { input: { price: 1005, lots: 3, split: 33 }, want: 'Split must be a whole number from 1 to 32' },
    { input: { price: 0, lots: 0, split: 1 }, want: undefined },
    { input: { price: null, lots: null }, want: undefined },
  ])('$input -> $want', ({ input, want }) => {
    expect(orderInputProblem(input)).toBe(want);
  });

  it('the regular form holds back an off-grid limit price and a fractional split, not a market order\'s price', () => {
    const base: RegularOrderInput = {
      isBuy: true, lots: 1, orderType: 'limit', price: 1003, finalPrice: 1003, buyFee: 0, limit: 1e9, cash: 1e9, maxSellLots: 0,
    };
    expect(checkRegularOrder(base)).toMatchObject({ disabled: true, inputProblem: 'Price must be a multiple of 5 at this price' });
    expect(checkRegularOrder({ ...base, price: 1005, finalPrice: 1005, split: 2.5 })).toMatchObject({
      disabled: true, inputProblem: 'Split must be a whole number from 1 to 32',
    });
    expect(checkRegularOrder({ ...base, orderType: 'market', price: 1003, finalPrice: 1005 }).inputProblem).toBeUndefined();
  });

  it('the speed order and the fast order hold them back too', () => {
    expect(speedOrderDisabled({ isBuy: true, lots: 1, price: 1003, available: 0, tradable: 1e9, buyFee: 0 })).toBe(true);
    expect(checkFastOrder({ isBuy: true, lots: 1, price: 1005, split: 2.5, tradable: 1e9, buyFee: 0 })).toBe('Split must be a whole number from 1 to 32');
  });
});

describe('regular form checks', () => {
  const base: RegularOrderInput = {
    isBuy: true, lots: 10, orderType: 'limit', price: 1000, finalPrice: 1000, buyFee: 0.0015,
    limit: 10_000_000, cash: 10_000_000, maxSellLots: 20,
  };
  it.each([
    { name: 'a buy within the limit', input: {}, want: { disabled: false } },
    { name: 'no lots', input: { lots: undefined }, want: { disabled: true } },
    { name: 'zero lots', input: { lots: 0 }, want: { disabled: true } },
    { name: 'negative lots', input: { lots: -1 }, want: { disabled: true } },
    { name: 'a limit order without price', input: { price: 0 }, want: { disabled: true } },
    { name: 'a market order needs no price', input: { orderType: 'market', price: 0 }, want: { disabled: false } },
    { name: 'negative final price', input: { finalPrice: -5 }, want: { disabled: true } },
    { name: 'limit 0', input: { limit: 0, lots: 0 }, want: { disabled: true } },
    {
      name: 'cost above the limit: the shortfall',
      input: { lots: 100 },
      want: { disabled: true, insufficientTrading: { shortfall: 15_000, text: '15,000' } },
    },
    {
      name: 'cost above the free cash on the trading limit: a notice only',
      input: { lots: 50, cash: 1_000_000 },
      want: { disabled: false, notice: LIMIT_TEXTS.exceedsCash },
    },
    { name: 'no notice when buying with cash', input: { lots: 50, cash: 1_000_000, choice: 'cash' as const }, want: { disabled: false, notice: undefined } },
    {
      name: 'cash market outside the first session',
      input: { cashMarket: true, marketStatus: MarketStatus.MARKET_SECOND_SESSION },
      want: { disabled: true, cashMarketClosed: 'The Cash Market is open only during the first session.', notice: undefined },
    },
    { name: 'cash market in the first session', input: { cashMarket: true, marketStatus: MarketStatus.MARKET_FIRST_SESSION }, want: { disabled: false } },
    { name: 'an amendment that changes nothing', input: { amending: { qty: 10, price: 1000 } }, want: { disabled: true } },
    { name: 'an amendment of the price', input: { amending: { qty: 10, price: 995 } }, want: { disabled: false } },
    { name: 'a sell within the offered lots', input: { isBuy: false, lots: 20 }, want: { disabled: false } },
    {
      name: 'a sell beyond the offered lots',
      input: { isBuy: false, lots: 23 },
      want: { disabled: true, insufficientLots: { difference: -3, text: '-3 Lot' } },
    },
    { name: 'a sell with nothing to offer', input: { isBuy: false, lots: 0, maxSellLots: 0 }, want: { disabled: true } },
  ])('$name', ({ input, want }) => {
    const got = checkRegularOrder({ ...base, ...input });
    for (const [field, value] of Object.entries(want)) expect(got[field as keyof typeof got]).toEqual(value);
  });

  it('a buy of 100 lots at 1,000 with fee 0.0015 against 10,000,000 is 15,000 short', () => {
    // 100 x 1,000 x 100 x 1.0015 = 10,015,000
    expect(checkRegularOrder({ ...base, lots: 100 }).insufficientTrading?.shortfall).toBeCloseTo(15_000, 6);
  });
});

describe('fast order and speed order checks', () => {
  it.each([
    { lots: 0, price: 1000, isBuy: true, tradable: 1e9, want: 'Please input order quantity' },
    { lots: -2, price: 0, isBuy: true, tradable: 1e9, want: 'Please input order quantity' },
    { lots: 1, price: 0, isBuy: true, tradable: 1e9, want: 'Please input order price' },
    { lots: 100, price: 1000, isBuy: true, tradable: 10_000_000, want: 'Insufficient Balance' },
    { lots: 100, price: -1000, isBuy: true, tradable: 10_000_000, want: 'Insufficient Balance' },
    { lots: 99, price: -1000, isBuy: true, tradable: 10_000_000, want: null },
    { lots: 100, price: 1000, isBuy: false, tradable: 0, want: null },
  ])('fast order $lots lots at $price (buy $isBuy, limit $tradable) -> $want', ({ want, ...input }) => {
    expect(checkFastOrder({ ...input, buyFee: 0.0015 })).toBe(want);
  });

  it('the fast order warns beside the total when the entered buy passes the limit', () => {
    expect(fastOrderOverLimit(100, 1000, 10_000_000, 0.0015)).toBe(true);
    expect(fastOrderOverLimit(99, 1000, 10_000_000, 0.0015)).toBe(false);
  });

  it.each([
    { isBuy: false, lots: 2, price: 1000, available: 250, want: false },
    { isBuy: false, lots: 3, price: 1000, available: 250, want: true },
    { isBuy: false, lots: 0, price: 1000, available: 250, want: true },
    { isBuy: true, lots: 1, price: null, available: 0, want: true },
    { isBuy: true, lots: 99, price: 1000, available: 0, want: false },
    { isBuy: true, lots: 100, price: 1000, available: 0, want: true },
  ])('speed order $lots lots (buy $isBuy, $available shares) disabled: $want', ({ want, ...input }) => {
    expect(speedOrderDisabled({ ...input, tradable: 10_000_000, buyFee: 0.0015 })).toBe(want);
  });
});

describe('useTradingLimit', () => {
  let trade: FakeTrade;
  let rest: PendingCalls<Balance>;
  let store: BalanceStore;
  let haircuts: Array<{ code: string; signal?: AbortSignal; resolve: (a: ApiResult<number>) => void }>;
  const getStockHaircut = (code: string, signal?: AbortSignal) =>
    new Promise<ApiResult<number>>((resolve) => haircuts.push({ code, signal, resolve }));

  beforeEach(async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    trade = new FakeTrade();
    rest = new PendingCalls<Balance>();
    store = new BalanceStore({ stream: trade.socket, getBalance: rest.call, key: () => 'A_FIX' });
    haircuts = [];
    await trade.open();
  });

  afterEach(() => {
    trade.close();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('follows the live balance and levers the limit once the haircut of the code arrives', async () => {
    const limit = useTradingLimit({ balance: store, token: tokenStore(), getStockHaircut });
    expect(limit.tradable.value).toBe(0);
    await rest.answer(example);
    expect([limit.tradable.value, limit.cash.value, limit.multiplier.value, limit.loading.value]).toEqual([25_000_000, 15_000_000, 2, false]);
    limit.code.value = 'BBCA';
    expect(limit.loading.value).toBe(true);
    haircuts[0].resolve({ success: true, code: 200, data: 30 });
    await flush();
    expect(limit.loading.value).toBe(false);
    expect(limit.tradable.value).toBeCloseTo(39_000_000, 6);
    trade.frame('balance', '0|20000000|0|5000000|123|10000000|3|0|0|0');
    // v = 1 + 2 x 0.7 = 2.4: 10,000,000 + 48,000,000 - 5,000,000
    expect(limit.tradable.value).toBeCloseTo(53_000_000, 6);
    expect(limit.rdnCash.value).toBe(123);
    limit.destroy();
    expect(store.subscriberCount).toBe(0);
  });

  it('a new code cancels the running request and ignores its answer; a failure keeps the unlevered limit', async () => {
    const limit = useTradingLimit({ balance: store, token: tokenStore(), getStockHaircut, code: 'AAAA' });
    await rest.answer(example);
    expect(haircuts.map((h) => h.code)).toEqual(['AAAA']);
    limit.code.value = 'BBCA';
    expect(haircuts[0].signal?.aborted).toBe(true);
    haircuts[0].resolve({ success: true, code: 200, data: 0 });
    await flush();
    expect(limit.tradable.value).toBe(25_000_000);
    haircuts[1].resolve({ success: false, code: 500, message: 'Haircut unavailable' });
    await flush();
    expect([limit.message.value, limit.loading.value, limit.tradable.value]).toEqual(['Haircut unavailable', false, 25_000_000]);
    limit.code.value = '';
    expect(limit.message.value).toBe('');
    expect(haircuts).toHaveLength(2);
  });

  it('asks for no haircut without a trading session', async () => {
    const token = tokenStore('');
    const limit = useTradingLimit({ balance: store, token, getStockHaircut, code: 'BBCA' });
    expect(haircuts).toHaveLength(0);
    expect(limit.tradable.value).toBe(0);
    token.set('t');
    expect(haircuts.map((h) => h.code)).toEqual(['BBCA']);
  });
});
