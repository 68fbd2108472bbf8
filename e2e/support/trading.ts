// Orders placed through the back end, for tests that need a day with executions before the page looks.
import { apiToken } from './workspaces';
import { DEMO_USERS, type Sim } from './sim';

type DemoUser = (typeof DEMO_USERS)[keyof typeof DEMO_USERS];
const HEADERS = { 'Content-Type': 'application/json', 'X-HEADER': 't' };

/** The user's access and trading tokens, from a sign-in and the PIN. */
export async function tradingTokens(sim: Sim, user: DemoUser = DEMO_USERS.user): Promise<{ access: string; trading: string }> {
  const access = await apiToken(sim, user);
  const res = await fetch(`${sim.baseUrl}/api/identity/trade/login`, {
    method: 'POST',
    headers: { ...HEADERS, Authorization: `Bearer ${access}` },
    body: JSON.stringify({ pin: user.pin }),
  });
  if (res.status !== 200) throw new Error(`the trading sign-in of ${user.username} answered ${res.status}`);
  return { access, trading: (await res.json()).data.token.accessToken as string };
}

/** A day limit buy at the best offer, so it fills (in a session) against the book; answers the price. */
export async function buyAtOffer(sim: Sim, code: string, qty: number, user: DemoUser = DEMO_USERS.user): Promise<number> {
  const { access, trading } = await tradingTokens(sim, user);
  const book = await (await fetch(`${sim.baseUrl}/api/catalog/company/${code}/order-book`, { headers: { ...HEADERS, Authorization: `Bearer ${access}` } })).json();
  const price = Number(book.data.offers[0].price);
  const res = await fetch(`${sim.baseUrl}/api/portfolio/order`, {
    method: 'POST',
    headers: { ...HEADERS, Authorization: `Bearer ${trading}` },
    body: JSON.stringify({ qty, gtc: false, isBuy: true, price, useLimit: true, code, split: 0, splitMin: 0, splitMax: 0, expire: 'day', orderType: 'limit' }),
  });
  if (res.status !== 200) throw new Error(`the buy of ${code} answered ${res.status}: ${await res.text()}`);
  return price;
}

/** A day limit buy at a price far under the bids, so it rests in the order list until sim fills it; answers its id. */
export async function restingBuy(sim: Sim, code: string, qty: number, price: number, user: DemoUser = DEMO_USERS.user): Promise<number> {
  const { trading } = await tradingTokens(sim, user);
  const res = await fetch(`${sim.baseUrl}/api/portfolio/order`, {
    method: 'POST',
    headers: { ...HEADERS, Authorization: `Bearer ${trading}`, 'X-APP-FORM': 'ro' },
    body: JSON.stringify({ qty, gtc: false, isBuy: true, price, useLimit: true, code, split: 0, splitMin: 0, splitMax: 0, expire: 'day', orderType: 'limit', isTn: false }),
  });
  if (res.status !== 200) throw new Error(`the buy of ${code} answered ${res.status}: ${await res.text()}`);
  return Number((await res.json()).data.ids[0]);
}
