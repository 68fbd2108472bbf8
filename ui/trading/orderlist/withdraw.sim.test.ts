import { describe, expect, it } from 'vitest';
import { useTradingSim } from '../../test-support/tradingSim';
import { apiRequest } from '../../session/api/apiRequest';
import { createOrderService } from '../orders/orderService';
import type { Order } from '../orders/types';
import { cancelOrders, sendWithdrawal } from './withdraw';

// The first session, pinned, with a market that moves only when stepped: resting orders stay resting.
const trading = useTradingSim(['--market-status', '3', '--market-interval', '0']);
const service = createOrderService(() => trading.tradeToken);

/** Two buys resting below the best bid of each code. */
async function restingBuys(codes: string[]): Promise<Order[]> {
  for (const code of codes) {
    const book = await apiRequest<{ bids: { price: number }[] }>({ url: `/catalog/company/${code}/order-book` });
    const price = book.data!.bids[2]!.price;
    const answer = await service.createOrder(
      { qty: 1, gtc: false, isBuy: true, price, useLimit: true, code, split: 1, splitMin: 0, splitMax: 0, expire: 'day', orderType: 'limit' },
      'ro',
    );
    expect(answer.success, answer.message).toBe(true);
  }
  const list = await service.getOrders();
  return list.data!;
}

const statuses = async () => Object.fromEntries((await service.getOrders()).data!.map((o) => [o.id, o.status]));

describe('withdrawing through the back end', () => {
  it('withdraws ticked orders by id and leaves the others, under the busy overlay', async () => {
    const [a, b, c] = await restingBuys(['BKNU', 'SGRA', 'BKNU']);
    const busy: boolean[] = [];
    const errors: string[] = [];
    const ok = await cancelOrders('ALL', [a!, c!], 'checks', undefined, { service, busy: (on) => busy.push(on), showError: (m) => errors.push(m) });
    expect(ok).toBe(true);
    expect(errors).toEqual([]);
    expect(busy).toEqual([true, false]);
    expect(await statuses()).toEqual({ [a!.id]: 'WITHDRAWN', [b!.id]: 'OPEN', [c!.id]: 'WITHDRAWN' });
  });

  it('withdraws every buy in progress across the stocks by side', async () => {
    const orders = await restingBuys(['BKNU', 'SGRA']);
    expect(await cancelOrders('ALL', orders, 'BUY', undefined, { service, busy: () => {} })).toBe(true);
    expect(Object.values(await statuses())).toEqual(['WITHDRAWN', 'WITHDRAWN']);
  });

  it('tells a withdrawal the server took for only some of the orders as partial, never as plain success', async () => {
    const [a, b] = await restingBuys(['BKNU', 'SGRA']);
    await cancelOrders('ALL', [b!], 'checks', undefined, { service, busy: () => {} });
    const partial: string[] = [];
    const ok = await cancelOrders('ALL', [a!, b!], 'checks', undefined, { service, busy: () => {}, showPartial: (m) => partial.push(m) });
    expect(ok).toBe(true);
    expect(partial).toEqual(['1 of 2 orders withdrawn.']);
    const whole: string[] = [];
    const [c] = (await restingBuys(['BKNU'])).filter((o) => o.status !== 'WITHDRAWN');
    await cancelOrders('ALL', [c!], 'checks', undefined, { service, busy: () => {}, showPartial: (m) => whole.push(m) });
    expect(whole).toEqual([]);
  });

  it('a confirmed withdrawal by side withdraws the orders it listed, not one placed meanwhile elsewhere', async () => {
    const [listed] = await restingBuys(['BKNU']);
    const later = (await restingBuys(['BKNU'])).find((o) => o.id !== listed!.id)!;
    const answer = await sendWithdrawal(service, 'BKNU', [listed!], 'BUY', undefined, true);
    expect(answer.success, answer.message).toBe(true);
    expect(await statuses()).toEqual({ [listed!.id]: 'WITHDRAWN', [later.id]: 'OPEN' });
  });

  it("shows the server's refusal and hides the busy overlay again", async () => {
    const [a] = await restingBuys(['BKNU']);
    await cancelOrders('ALL', [a!], 'checks', undefined, { service, busy: () => {} });
    const busy: boolean[] = [];
    const errors: string[] = [];
    const ok = await cancelOrders('ALL', [a!], 'checks', undefined, { service, busy: (on) => busy.push(on), showError: (m) => errors.push(m) });
    expect(ok).toBe(false);
    expect(errors).toEqual(['No open order to withdraw']);
    expect(busy).toEqual([true, false]);
  });
});
