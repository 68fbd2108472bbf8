import { describe, expect, it } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import type { Order, OrderRequest } from '../orders/types';
import { amendFastOrders, ordersToWithdraw, positionResult, sendFastOrder, type FastOrderDeps } from './fastOrder';

function fake(answer: ApiResult<unknown> = { success: true, code: 200, message: '' } as ApiResult<unknown>) {
  const log: string[] = [];
  const sent: Array<{ body: OrderRequest; form: string }> = [];
  const deps: FastOrderDeps = {
    service: {
      createOrder: async (body, form) => {
        sent.push({ body, form });
        log.push(`send ${form}`);
        return answer;
      },
      updateOrderBatch: async (body) => {
        log.push(`amend ${body.fromPrice}->${body.toPrice} ${body.isBuy ? 'buy' : 'sell'}`);
        return answer;
      },
    },
    warn: (m) => log.push(`warn ${m}`),
    orderFailed: (m) => log.push(`order failed ${m}`),
    amendFailed: (m) => log.push(`amend failed ${m}`),
    amendPartial: (m) => log.push(`amend partial ${m}`),
    setBusy: (side, p, on) => log.push(`${on ? 'busy' : 'idle'} ${side} ${p}`),
    disarm: (side, p) => log.push(`disarm ${side} ${p}`),
  };
  return { deps, log, sent };
}

const state = { code: 'AAA', lots: 1, split: 1, tradable: 100_000_000, buyFee: 0.0015 };

describe('fast order', () => {
  it('sends the cumulative lots of a Haka cell with its tag, checking the balance on them', async () => {
    const { deps, log, sent } = fake();
    expect(await sendFastOrder(state, 'BUY', 1000, 500, deps)).toBe(true);
    expect(sent[0].form).toBe('fo-hh');
    expect(sent[0].body).toEqual({
      qty: 500, gtc: false, isBuy: true, split: 1, useLimit: true, price: 1000, code: 'AAA', orderType: 'limit',
      splitMin: 0, splitMax: 0, expire: 'day',
    });
    expect(log).toEqual(['busy BUY 1000', 'send fo-hh', 'idle BUY 1000', 'disarm BUY 1000']);
    // 500 lots at 1,000 with the fee is above a limit of 50,000,000: nothing is sent.
    const small = fake();
    expect(await sendFastOrder({ ...state, tradable: 50_000_000 }, 'BUY', 1000, 500, small.deps)).toBe(false);
    expect(small.log).toEqual(['warn Insufficient Balance']);
  });

  it('sends a theoretical row at its price and keeps its flags under the signed price', async () => {
    const { deps, log, sent } = fake();
    await sendFastOrder(state, 'SELL', -1250, undefined, deps);
    expect(sent[0].body.price).toBe(1250);
    expect(sent[0].body.isBuy).toBe(false);
    expect(sent[0].form).toBe('fo');
    expect(log).toEqual(['busy SELL -1250', 'send fo', 'idle SELL -1250', 'disarm SELL -1250']);
  });

  it.each([
    ['no lots', { ...state, lots: 0 }, 1000, 'warn Please input order quantity'],
    ['no price', state, 0, 'warn Please input order price'],
  ])('warns and sends nothing with %s', async (_name, s, price, want) => {
    const { deps, log } = fake();
    expect(await sendFastOrder(s, 'BUY', price, undefined, deps)).toBe(false);
    expect(log).toEqual([want]);
  });

  it('shows the refusal and clears the cell', async () => {
    const { deps, log } = fake({ success: false, code: 400, message: 'Market closed' } as ApiResult<unknown>);
    expect(await sendFastOrder(state, 'BUY', 1000, undefined, deps)).toBe(false);
    expect(log.slice(-3)).toEqual(['idle BUY 1000', 'disarm BUY 1000', 'order failed Market closed']);
  });

  it('amends a side in one batch with both prices busy meanwhile', async () => {
    const { deps, log } = fake({ success: false, code: 400, message: 'No open order' } as ApiResult<unknown>);
    await amendFastOrders('AAA', 'BUY', 1500, 1510, deps);
    expect(log).toEqual(['busy BUY 1500', 'busy BUY 1510', 'amend 1500->1510 buy', 'idle BUY 1500', 'idle BUY 1510', 'amend failed No open order']);
  });

  it.each([
    { name: 'all of them', data: { amended: 3 }, told: [] },
    { name: 'some of them', data: { amended: 1 }, told: ['amend partial 1 of 3 orders amended.'] },
    { name: 'none of them', data: { amended: 0 }, told: ['amend partial 0 of 3 orders amended.'] },
    { name: 'no count', data: null, told: [] },
  ])('a batch amendment the server took for $name says so', async ({ data, told }) => {
    const { deps, log } = fake({ success: true, code: 200, message: 'Orders amended', data } as ApiResult<unknown>);
    expect(await amendFastOrders('AAA', 'SELL', 1500, 1510, deps, 3)).toBe(true);
    expect(log.filter((l) => l.startsWith('amend partial'))).toEqual(told);
  });

  it('withdraws the open orders of the side, at the price when one is given', () => {
    const o = (id: number, type: string, price: number, status = 'OPEN') => ({ id, type, price, status }) as Order;
    const list = [o(1, 'BUY', 1000), o(2, 'BUY', 995), o(3, 'SELL', 1000), o(4, 'BUY', 1000, 'MATCHED'), o(5, 'BUY', 1000, 'SUBMITTED')];
    expect(ordersToWithdraw(list, 'BUY').map((x) => x.id)).toEqual([1, 2, 5]);
    expect(ordersToWithdraw(list, 'BUY', 1000).map((x) => x.id)).toEqual([1, 5]);
    expect(ordersToWithdraw(list, 'ALL').map((x) => x.id)).toEqual([1, 2, 3, 5]);
    expect(ordersToWithdraw(list, 'SELL', 995)).toEqual([]);
  });

  it.each([
    ['gain', { total: 1000, avgPrice: 100 }, 110, '+10,000 (10.00%)', 'up'],
    ['loss', { total: 1000, avgPrice: 100 }, 95, '-5,000 (5.00%)', 'down'],
    ['no live price', { total: 1000, avgPrice: 100 }, undefined, '-', ''],
    ['no position', undefined, 100, '-', ''],
  ])('P/L on a %s', (_name, position, current, text, tone) => {
    expect(positionResult(position, current)).toEqual({ text, tone });
  });
});
