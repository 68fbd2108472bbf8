import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startSim, DEMO_USER, type RunningSim } from '../../test-support/sim';
import { CIPHER_PASSPHRASE } from '../../shell/config';
import { apiRequest, setApiBaseUrl } from '../../session/api/apiRequest';
import { encryptPassword } from '../../session/crypto/encryptPassword';
import { identityService } from '../../session/identity/identityService';
import { sessionStore } from '../../session/sessionStore';
import { createOrderService } from '../orders/orderService';
import type { Order } from '../orders/types';
import { cancelOrders } from './withdraw';

let sim: RunningSim;
let tradeToken = '';
const service = createOrderService(() => tradeToken);

beforeAll(async () => {
  // The first session, pinned, with a market that moves only when stepped: resting orders stay resting.
  sim = await startSim(['--market-status', '3', '--market-interval', '0']);
  setApiBaseUrl(sim.apiUrl);
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
  const login = await identityService.login({ username: DEMO_USER.username, password: encryptPassword(DEMO_USER.password, CIPHER_PASSPHRASE) });
  sessionStore.setAuth(login.data!);
  const trade = await identityService.loginTrade({ pin: DEMO_USER.pin });
  tradeToken = trade.data!.token.accessToken;
});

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
