import { describe, expect, it, vi } from 'vitest';
import { OUTCOME_UNKNOWN_TEXT } from '../../session/api/failureText';
import { emptyOrderBook, orderBookLevel } from '../../stream/parse/orderBook';
import { MarketStatus } from '../../stream/parse/status';
import type { Order } from '../orders/types';
import { blocksSharia } from './sharia';
import {
  confirmFigures,
  confirmRequest,
  gtcNotice,
  qtyText,
  realizedView,
} from './confirmation';
import {
  amendBody,
  amendingLots,
  ENTRY_FORM_TAGS,
  entryFigures,
  expiryForType,
  initialExpiry,
  initialSide,
  marketPrice,
  newOrderRequest,
  postOrder,
  sendDecision,
  startingPrice,
  type EntrySources,
  type EntryState,
} from './orderEntry';

const book = () => {
  const b = emptyOrderBook();
  b.bids = [orderBookLevel(990, 10, 1)];
  b.offers = [orderBookLevel(1000, 10, 1)];
  return b;
};

const order = (o: Partial<Order> = {}): Order =>
  ({ id: 7, type: 'BUY', price: 1000, qty: 10, expiry: 'gtc', status: 'OPEN', code: 'BBCA', ...o }) as Order;

const state = (s: Partial<EntryState> = {}): EntryState => ({
  side: 'BUY',
  orderType: 'limit',
  price: 1000,
  lots: 10,
  useLimit: true,
  expiry: 'day',
  split: 1,
  isTn: false,
  ...s,
});

const sources = (s: Partial<EntrySources> = {}): EntrySources => ({
  tradable: 10_000_000,
  cash: 5_000_000,
  rdnCash: 2_000_000,
  buyFee: 0.0015,
  available: 0,
  book: book(),
  current: 995,
  marketStatus: MarketStatus.MARKET_FIRST_SESSION,
  ...s,
});

describe('order entry', () => {
  it('tags every surface', () => {
    expect(ENTRY_FORM_TAGS).toEqual({ regular: 'ro', speed: 'so', fast: 'fo', fastCumulative: 'fo-hh' });
  });

  it('starts from the amended order, else the host, else Buy; expiry by order and board', () => {
    expect([initialSide(order({ type: 'SELL' }), 'BUY'), initialSide(undefined, 'SELL'), initialSide(undefined, undefined)]).toEqual([
      'SELL',
      'SELL',
      'BUY',
    ]);
    expect([initialExpiry(order(), false), initialExpiry(undefined, true), initialExpiry(undefined, false)]).toEqual([
      'gtc',
      'session',
      'day',
    ]);
    expect([expiryForType('market', false), expiryForType('limit', false), expiryForType('market', true)]).toEqual([
      'fak',
      'day',
      'session',
    ]);
  });

  it.each([
    [{ initPrice: 1200, order: order(), isBuy: true }, 1200],
    [{ order: order({ price: 1100 }), isBuy: true }, 1100],
    [{ isBuy: true }, 1000],
    [{ isBuy: false }, 990],
    [{ isBuy: true, firstBest: {} }, 995],
  ])('starting price %o is %s', (input, want) => {
    expect(startingPrice({ firstBest: { bestBid: 990, bestOffer: 1000 }, current: 995, ...input })).toBe(want);
  });

  it('market price: best opposite, else current', () => {
    expect([marketPrice(book(), true, 995), marketPrice(book(), false, 995), marketPrice(emptyOrderBook(), true, 995)]).toEqual([
      1000, 990, 995,
    ]);
  });

  it.each([
    { name: 'a buy within the limit passes', st: {}, src: {}, disabled: false, box: undefined },
    { name: 'no lots', st: { lots: null }, src: {}, disabled: true, box: undefined },
    { name: 'a limit order without price', st: { price: 0 }, src: {}, disabled: true, box: undefined },
    {
      name: 'a buy beyond the limit shows the shortfall',
      st: { lots: 100 },
      src: {},
      disabled: true,
      box: { insufficientTrading: { shortfall: 15_000, text: '15,000' } },
    },
    {
      name: 'cash choice uses cash minus open',
      st: { lots: 50, useLimit: false },
      src: {},
      disabled: true,
      box: { insufficientTrading: { shortfall: 7_500, text: '7,500' } },
    },
    {
      name: 'a sell beyond the available lots',
      st: { side: 'SELL' as const, lots: 5 },
      src: { available: 250 },
      disabled: true,
      box: { insufficientLots: { difference: -3, text: '-3 Lot' } },
    },
    { name: 'a sell of a stock not held', st: { side: 'SELL' as const, lots: 1 }, src: { available: 0 }, disabled: true, box: undefined },
    {
      name: 'the cash market outside the first session',
      st: { isTn: true, lots: 1 },
      src: { marketStatus: MarketStatus.MARKET_SECOND_SESSION },
      disabled: true,
      box: { cashMarketClosed: 'The Cash Market is open only during the first session.' },
    },
    {
      name: 'an amendment with its own price and quantity',
      st: {},
      src: { amending: order() },
      disabled: true,
      box: undefined,
    },
  ])('$name', ({ st, src, disabled, box }) => {
    const f = entryFigures(state(st), sources(src));
    expect(f.check.disabled).toBe(disabled);
    if (box) expect(f.check).toMatchObject(box);
  });

  it('an amended buy frees its own cost; an amended sell its own lots', () => {
    expect(entryFigures(state(), sources({ amending: order({ price: 900 }) })).limit).toBeCloseTo(10_000_000 + 901_350);
    expect(entryFigures(state({ side: 'SELL' }), sources({ available: 250, amending: order({ type: 'SELL', qty: 4 }) })).maxSellLots).toBe(6);
    expect(entryFigures(state({ isTn: true }), sources()).limit).toBe(2_000_000);
  });

  it('a partly matched order: the amendment holds and frees only the lots still in the market', () => {
    // 10 lots, 4 matched: 6 stay at 900 and are what the amendment replaces.
    const partly = order({ price: 900, qty: 10, done: 4 });
    expect(amendingLots(partly)).toBe(6);
    expect(amendingLots(order({ qty: 10 }))).toBe(10);
    expect(entryFigures(state(), sources({ amending: partly })).limit).toBeCloseTo(10_000_000 + 6 * 900 * 100 * 1.0015, 6);
    const sell = order({ type: 'SELL', qty: 4, done: 1 });
    expect(entryFigures(state({ side: 'SELL' }), sources({ available: 250, amending: sell })).maxSellLots).toBe(5);
    // Its own price and what is left is no change; the form's lots are the ones left.
    expect(entryFigures(state({ lots: 6, price: 900 }), sources({ amending: partly })).check.disabled).toBe(true);
    expect(entryFigures(state({ lots: 6, price: 905 }), sources({ amending: partly })).check.disabled).toBe(false);
    // The broker counts an amendment's quantity with the matched lots.
    expect(amendBody(6, partly.done, 905, true)).toEqual({ qty: 10, price: 905, useLimit: true });
    expect(amendBody(6, undefined, 905, false)).toEqual({ qty: 6, price: 905, useLimit: false });
  });

  it.each([
    [{ confirmOpen: true }, 'none'],
    [{ hasCompany: false }, 'none'],
    [{ price: 0 }, 'none'],
    [{ lots: null }, 'none'],
    [{}, 'confirm'],
    [{ orderConfirm: false }, 'post'],
  ])('send with %o: %s', (over, want) => {
    expect(sendDecision({ confirmOpen: false, hasCompany: true, price: 1000, lots: 1, orderConfirm: true, ...over })).toBe(want);
  });

  it('a direct market order goes with the split and the best opposite price, as through the confirmation', () => {
    const st = state({ orderType: 'market', expiry: 'fak', split: 5, price: 800 });
    const direct = newOrderRequest(st, 'BBCA', 1000);
    expect(direct).toEqual({
      qty: 10,
      gtc: false,
      isBuy: true,
      price: 1000,
      useLimit: true,
      code: 'BBCA',
      split: 5,
      orderType: 'market',
      expire: 'fak',
      splitMin: 0,
      splitMax: 0,
      isTn: false,
    });
    const props = {
      qty: 10,
      price: 1000,
      expire: 'fak',
      isTn: false,
      code: 'BBCA',
      useLimit: true,
      market: true,
      isBuy: true,
      gtc: false,
      split: { count: 5 },
      form: 'ro' as const,
    };
    const confirmed = confirmRequest(props);
    expect(confirmed).toEqual({ kind: 'new', body: direct, form: 'ro' });
    expect(confirmRequest({ ...props, qty: 3, price: 1005, orderId: 7, useLimit: false })).toEqual({
      kind: 'amend',
      id: 7,
      body: { qty: 3, useLimit: false, price: 1005 },
    });
    expect(confirmRequest({ ...props, qty: 3, price: 1005, orderId: 7, matched: 2, useLimit: false })).toEqual({
      kind: 'amend',
      id: 7,
      body: { qty: 5, useLimit: false, price: 1005 },
    });
  });

  it('posting: the header tag goes with a new order; a refusal shows the server text, success nothing', async () => {
    const service = {
      createOrder: vi.fn().mockResolvedValue({ success: false, code: 400, message: 'Insufficient limit' }),
      updateOrder: vi.fn().mockResolvedValue({ success: true, code: 200 }),
    };
    const showError = vi.fn();
    const body = newOrderRequest(state(), 'BBCA', 1000);
    expect(await postOrder(service, { kind: 'new', body, form: 'ro' }, showError)).toBe('refused');
    expect(service.createOrder).toHaveBeenCalledWith(body, 'ro', undefined);
    expect(showError).toHaveBeenCalledWith('Insufficient limit');
    expect(await postOrder(service, { kind: 'amend', id: 7, body: { qty: 1, price: 1000, useLimit: true } }, showError)).toBe('sent');
    expect(showError).toHaveBeenCalledTimes(1);
    service.createOrder.mockRejectedValueOnce(new Error('x'));
    expect(await postOrder(service, { kind: 'new', body, form: 'ro' }, showError)).toBe('unknown');
    expect(showError).toHaveBeenLastCalledWith(OUTCOME_UNKNOWN_TEXT);
    // A lost answer is never told as a refusal to press again.
    service.createOrder.mockResolvedValueOnce({ success: false, code: 501, message: 'REQUEST_FAILED', lost: true });
    const follow = vi.fn();
    expect(await postOrder(service, { kind: 'new', body, form: 'ro' }, showError, follow)).toBe('unknown');
    expect(showError).toHaveBeenLastCalledWith(OUTCOME_UNKNOWN_TEXT);
    expect(follow).toHaveBeenCalledWith(expect.objectContaining({ lost: true }));
  });
});

describe('confirmation figures', () => {
  const fees = { buyFee: 0.0015, sellFee: 0.0025 };
  it('buy: amount plus fee', () => {
    expect(confirmFigures({ price: 1000, qty: 10, isBuy: true, fees })).toEqual({ amount: 1_000_000, fee: 1500, total: 1_001_500 });
  });

  it.each([
    [995, 'Realized Gain', '(+0.25%) Rp 2,500', 'up'],
    [1005, 'Realized Loss', '(-0.75%) -Rp 7,500', 'down'],
    [0, 'Realized Gain', '(+0.00%) Rp 997,500', 'up'],
  ])('sell with average %s: %s %s', (avg, label, text, tone) => {
    const f = confirmFigures({ price: 1000, qty: 10, isBuy: false, fees, avgPrice: avg });
    const r = realizedView(f.realized!);
    if (avg === 0) expect(f.realized!.percent).toBe(0);
    expect(r.label).toBe(label);
    expect(r.tone).toBe(tone);
    expect(r.text).toBe(text);
  });

  it('a realized result of 0 is a loss, 0.00 without sign, no colour', () => {
    const f = confirmFigures({ price: 1000, qty: 10, isBuy: false, fees: { buyFee: 0, sellFee: 0 }, avgPrice: 1000 });
    expect(realizedView(f.realized!)).toEqual({ label: 'Realized Loss', text: '(0.00%) Rp 0', tone: '' });
  });

  it('quantity line and GTC notice', () => {
    expect([qtyText(10), qtyText(10, { count: 5 }), qtyText(1200, { count: 3, range: { min: 1, max: 4 } })]).toEqual([
      '10 Lot',
      'Split 5 | 10 Lot',
      'Split 3 (1 s.d. 4) | 1,200 Lot',
    ]);
    expect(gtcNotice('Buy')).toBe(
      'DISCLAIMER: Dengan klik "Buy" maka Nasabah setuju dengan ketentuan GTC. Order akan tetap aktif sampai MATCHED atau Nasabah membatalkannya (WITHDRAWN) atau setelah 30 hari sejak order dibuat. Nasabah wajib memastikan kecukupan Dana dan Efek agar Order GTC ini akan tetap aktif.',
    );
  });
});

describe('sharia guard', () => {
  it.each([
    [{ syariah: true }, { syariah: false }, true],
    [{ syariah: true }, { syariah: true }, false],
    [{ syariah: false }, { syariah: false }, false],
    [{ syariah: true }, undefined, false],
    [null, { syariah: false }, false],
  ])('user %o, company %o: notice %s', (user, company, want) => {
    expect(blocksSharia(user, company)).toBe(want);
  });
});
