import { describe, expect, it } from 'vitest';
import type { Order } from '../orders/types';
import {
  filterOrders,
  firstTicked,
  footerState,
  openTotals,
  pruneTicks,
  withdrawTargets,
  withdrawTotals,
  type TickMap,
} from './orderList';
import { exportOrderDoneFile } from './exportOrderDone';
import { sendWithdrawal, type CancelService } from './withdraw';

let nextId = 1;
const order = (over: Partial<Order>): Order => ({
  id: nextId++, jatsId: '', jatsIdInt: 0n, status: 'OPEN', code: 'BBCA', type: 'BUY', board: 'RG', price: 1000, qty: 10, done: 0,
  gtc: false, expiry: 'SESSION', orderType: 'LIMIT', createdAt: '', message: '', reqId: '', ...over,
});

const fees = { buyFee: 0.0015, sellFee: 0.0025 };

describe('open totals', () => {
  it('sums what the orders in progress still hold per side, with the fee', () => {
    const list = [
      order({ type: 'BUY', price: 1000, qty: 10, done: 4 }), // 6 lots left
      order({ type: 'BUY', price: 500, qty: 2, status: 'PENDING' }),
      order({ type: 'BUY', price: 9000, qty: 5, status: 'MATCHED', done: 5 }),
      order({ type: 'SELL', price: 2000, qty: 3, status: 'SUBMITTED' }),
      order({ type: 'SELL', price: 2000, qty: 3, status: 'WITHDRAWN' }),
    ];
    const totals = openTotals(list, fees);
    expect(totals.buy).toBeCloseTo((6 * 100 * 1000 + 2 * 100 * 500) * 1.0015, 6);
    expect(totals.sell).toBeCloseTo(3 * 100 * 2000 * 0.9975, 6);
  });

  it('is 0 per side without orders in progress', () => {
    expect(openTotals([order({ status: 'MATCHED', done: 10 })], fees)).toEqual({ buy: 0, sell: 0 });
  });
});

describe('search and status filter', () => {
  const list = [
    order({ code: 'BBCA', status: 'OPEN' }),
    order({ code: 'BBRI', status: 'MATCHED' }),
    order({ code: 'TLKM', status: 'OPEN' }),
    order({ code: 'ABBA', status: 'WITHDRAWN' }),
  ];
  it.each<[string, string, string, string[]]>([
    ['two letters match anywhere in the code, in capitals', 'bb', '', ['BBCA', 'BBRI', 'ABBA']],
    ['one letter without a status shows everything', 'b', '', ['BBCA', 'BBRI', 'TLKM', 'ABBA']],
    ['one letter with a status filters by the status only', 't', 'OPEN', ['BBCA', 'TLKM']],
    ['search and status together', 'bb', 'OPEN', ['BBCA']],
    ['blanks around the search are ignored', '  tl ', '', ['TLKM']],
    ['nothing matches', 'zz', '', []],
  ])('%s', (_name, search, status, codes) => {
    expect(filterOrders(list, search, status).map((o) => o.code)).toEqual(codes);
  });
});

describe('ticks and withdrawals', () => {
  const buyA = order({ type: 'BUY', code: 'BBCA' });
  const buyB = order({ type: 'BUY', code: 'TLKM', status: 'PENDING' });
  const sell = order({ type: 'SELL', code: 'BBRI' });
  const done = order({ type: 'BUY', status: 'MATCHED', done: 10 });
  const list = [buyA, buyB, sell, done];

  it.each<[string, 'BUY' | 'SELL' | 'ALL', Order[]]>([
    ['"Wd Buy" takes every buy in progress', 'BUY', [buyA, buyB]],
    ['"Wd Sell" takes every sell in progress', 'SELL', [sell]],
    ['"Wd All" takes both sides', 'ALL', [buyA, buyB, sell]],
  ])('%s', (_name, type, expected) => {
    expect(withdrawTargets(list, type, {})).toEqual(expected);
  });

  it('two ticked orders disable "Amend" and name exactly those two', () => {
    const ticks: TickMap = { [sell.id]: true, [buyA.id]: true };
    const footer = footerState(openTotals(list, fees), ticks);
    expect(footer).toMatchObject({ ticked: 2, amendDisabled: true, wdCheckedText: 'Wd 2 orders', wdCheckedDisabled: false });
    expect(withdrawTargets(list, 'checks', ticks).map((o) => o.id)).toEqual([buyA.id, sell.id]);
    expect(firstTicked(list, ticks)).toBe(buyA);
  });

  it('one tick lets "Amend" take it', () => {
    expect(footerState(openTotals(list, fees), { [buyB.id]: true }).amendDisabled).toBe(false);
  });

  it('without orders in progress every withdraw button is disabled', () => {
    const footer = footerState(openTotals([done], fees), {});
    expect(footer).toMatchObject({ wdBuyDisabled: true, wdSellDisabled: true, wdAllDisabled: true, wdCheckedDisabled: true });
  });

  it('only buys in progress leave "Wd Sell" disabled', () => {
    const footer = footerState(openTotals([buyA], fees), {});
    expect(footer).toMatchObject({ wdBuyDisabled: false, wdSellDisabled: true, wdAllDisabled: false });
  });

  it('drops the ticks of orders that left progress or the list, and keeps the map otherwise', () => {
    const ticks: TickMap = { [buyA.id]: true, [done.id]: true, 9999: true };
    expect(pruneTicks(ticks, list)).toEqual({ [buyA.id]: true });
    const kept: TickMap = { [buyA.id]: true };
    expect(pruneTicks(kept, list)).toBe(kept);
  });

  it('totals a confirmation over the lots still open', () => {
    expect(withdrawTotals([order({ qty: 10, done: 4, price: 1000 }), order({ qty: 1, price: 50 })])).toEqual({
      lots: 7,
      amount: 6 * 1000 * 100 + 50 * 100,
    });
  });

  it('sends ticked orders by id and a side by code, price and type', async () => {
    const calls: unknown[] = [];
    const service: CancelService = {
      cancelOrderBatch: async (body) => (calls.push(['batch', body]), { success: true, code: 200 }),
      cancelOrderBatchByIds: async (ids) => (calls.push(['ids', ids]), { success: true, code: 200 }),
    };
    await sendWithdrawal(service, 'ALL', [buyA, sell], 'checks');
    await sendWithdrawal(service, 'ALL', [buyA, buyB], 'BUY');
    await sendWithdrawal(service, 'BBCA', [buyA], 'ALL', 1000);
    expect(calls).toEqual([
      ['ids', [buyA.id, sell.id]],
      ['batch', { code: 'ALL', price: -1, type: 'BUY' }],
      ['batch', { code: 'BBCA', price: 1000, type: 'ALL' }],
    ]);
  });
});

describe('the done-orders export', () => {
  it.each<[string, boolean, void | { code: number; message?: string; canceled?: boolean }, boolean, boolean[], string[]]>([
    ['a dismissed PIN dialog does nothing', false, undefined, false, [], []],
    ['a file handed over shows nothing', true, undefined, true, [true, false], []],
    ["a refusal shows the server's message", true, { code: 400, message: 'No trading account' }, false, [true, false], ['No trading account']],
    ['a cancelled download stays quiet', true, { code: 501, message: 'x', canceled: true }, false, [true, false], []],
  ])('%s', async (_name, ready, answer, ok, busyCalls, errors) => {
    const busy: boolean[] = [];
    const shown: string[] = [];
    let downloads = 0;
    const result = await exportOrderDoneFile({
      tradeReady: async () => ready,
      download: async () => {
        downloads += 1;
        return answer;
      },
      busy: (on) => busy.push(on),
      showError: (m) => shown.push(m),
    });
    expect([result, busy, shown, downloads]).toEqual([ok, busyCalls, errors, ready ? 1 : 0]);
  });
});
