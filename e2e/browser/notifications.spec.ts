import { expect, test, type Page } from '../support/test';
import { MARKET_STATUS, openBuyWindow, routeAllToSim, signIn, startMarketSim, StreamLog, unlockTrading } from '../support/market';
import { DEMO_USERS, type Sim } from '../support/sim';
import { apiToken } from '../support/workspaces';

const USER = DEMO_USERS.user;
const CODE = 'BKNU';
// Far under the book's bids, so the order rests until sim fills it.
const PRICE = 800;

let sim: Sim;
let streams: StreamLog;

test.beforeEach(async ({ context, page }) => {
  sim = await startMarketSim();
  await routeAllToSim(context, sim);
  streams = new StreamLog(page);
  // Every play call of the page, by sound address (whether the platform then plays it or not).
  await page.addInitScript(() => {
    const plays: string[] = [];
    (window as unknown as { __plays: string[] }).__plays = plays;
    const original = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
      plays.push(this.src);
      return original.call(this);
    };
  });
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await signIn(page, sim);
  await unlockTrading(page);
  // The status bar listens to the account's order frames once the trade stream has subscribed them.
  await expect.poll(() => StreamLog.commands(streams.live('trade')).some((c) => c.startsWith('sub|portfolio|order|'))).toBe(true);
});

test.afterEach(async () => {
  await sim?.stop();
});

const headers = { 'Content-Type': 'application/json', 'X-HEADER': 't' };

async function tradingToken(): Promise<string> {
  const access = await apiToken(sim, USER);
  const trade = await fetch(`${sim.baseUrl}/api/identity/trade/login`, {
    method: 'POST',
    headers: { ...headers, Authorization: `Bearer ${access}` },
    body: JSON.stringify({ pin: USER.pin }),
  });
  return (await trade.json()).data.token.accessToken as string;
}

async function placeOrder(lots: number): Promise<number> {
  const token = await tradingToken();
  const answer = await fetch(`${sim.baseUrl}/api/portfolio/order`, {
    method: 'POST',
    headers: { ...headers, Authorization: `Bearer ${token}`, 'X-APP-FORM': 'ro' },
    body: JSON.stringify({ qty: lots, gtc: false, isBuy: true, price: PRICE, useLimit: true, code: CODE, split: 0, splitMin: 0, splitMax: 0, expire: 'day', orderType: 'limit', isTn: false }),
  });
  const body = await answer.json();
  expect(answer.status, body.message).toBe(200);
  return body.data.ids[0] as number;
}

// In the status bar, or in the window's corner while a dialog is open.
const strip = (page: Page) => page.getByTestId('notification-strip');
const entry = (page: Page, text: string) => strip(page).getByTestId('notification-item').filter({ hasText: text });
const plays = (page: Page) => page.evaluate(() => (window as unknown as { __plays: string[] }).__plays.slice());

test('a fill raises a partial match and then a match on the status bar, with the trade sounds', async ({ page }) => {
  await placeOrder(10);
  const open = entry(page, `OPEN • BUY • ${CODE}@${PRICE} • 10L`);
  await expect(open).toBeVisible();
  await expect(open).toHaveAttribute('data-type', 'info');

  await sim.control('POST', '/portfolio/match', { code: CODE, username: USER.username, lots: 4 });
  const partial = entry(page, `PARTIAL MATCH • BUY • ${CODE}@${PRICE} • 4L`);
  await expect(partial).toBeVisible();
  await expect(partial).toHaveAttribute('data-type', 'success');
  // A sound still loading stays silent, so each is looked for once the fill (an open order too) has come.
  await expect.poll(async () => (await plays(page)).some((src) => src.includes('match')), { timeout: 10_000 }).toBe(true);
  await expect.poll(async () => (await plays(page)).some((src) => src.includes('general')), { timeout: 10_000 }).toBe(true);

  await sim.control('POST', '/portfolio/match', { code: CODE, username: USER.username });
  const matched = entry(page, `MATCHED • BUY • ${CODE}@${PRICE} • 10L`);
  await expect(matched).toBeVisible();
  await expect(matched).toHaveAttribute('data-type', 'success');
  // Newest at the right edge.
  const texts = await strip(page).getByTestId('notification-item').allTextContents();
  expect(texts.at(-1)).toContain('MATCHED');

  // Entries leave after five seconds.
  await expect(strip(page).getByTestId('notification-item')).toHaveCount(0, { timeout: 10_000 });
});

// Over the dimmed page while a dialog is open, under the dialog: at 1600x900 the company window leaves the corner
// free, at 1024x720 it reaches down over it.
for (const [size, seen] of [
  [{ width: 1600, height: 900 }, true],
  [{ width: 1024, height: 720 }, false],
] as const) test(`entries raised while a dialog is open at ${size.width}x${size.height} cover none of its controls${seen ? ', and are seen beside it' : ''}`, async ({ page }) => {
  await page.setViewportSize(size);
  const win = await openBuyWindow(page, CODE);
  await placeOrder(2);
  const rows = win.getByTestId('order-list').getByTestId('order-row');
  await expect(rows).toHaveCount(1);
  await sim.control('POST', '/portfolio/match', { code: CODE, username: USER.username, lots: 1 });
  const partial = entry(page, `PARTIAL MATCH • BUY • ${CODE}@${PRICE} • 1L`);
  await expect(partial).toBeVisible();
  for (const item of await strip(page).getByTestId('notification-item').all()) {
    const box = (await item.boundingBox())!;
    // The page under a dialog is inert, which hit testing passes through: it is asked what is drawn on top.
    const onTop = await item.evaluate((node, [x, y]) => {
      const inert = [...document.querySelectorAll('[inert]')];
      for (const el of inert) el.removeAttribute('inert');
      const top = document.elementFromPoint(x!, y!);
      for (const el of inert) el.setAttribute('inert', '');
      return node.contains(top);
    }, [box.x + box.width / 2, box.y + box.height / 2]);
    expect(onTop, (await item.textContent()) ?? '').toBe(seen);
  }
  // The row's menu: its last item is picked where it is drawn.
  await rows.first().getByRole('button', { name: 'More' }).click();
  const cancel = page.locator('[data-context-menu]').getByRole('menuitem', { name: 'Cancel Order' });
  const box = (await cancel.boundingBox())!;
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await expect(page.getByTestId('cancel-order-confirm')).toBeVisible();
});

test('under "Silent" a fill shows nothing and plays nothing', async ({ page }) => {
  const access = await apiToken(sim, USER);
  const settings = await fetch(`${sim.baseUrl}/api/workspace/settings`, { headers: { Authorization: `Bearer ${access}` } });
  const record = (await settings.json()).data;
  const put = await fetch(`${sim.baseUrl}/api/workspace/settings`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${access}` },
    body: JSON.stringify({ ...record, tradeNotif: 'Silent' }),
  });
  expect(put.status).toBe(200);
  // The window reads the preferences when its session starts.
  await page.reload();
  await expect(page.getByTestId('main-layout')).toBeVisible();
  // The trading session survives the reload of its window.
  await expect(page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' })).toBeVisible({ timeout: 10_000 });
  await expect.poll(() => StreamLog.commands(streams.live('trade')).some((c) => c.startsWith('sub|portfolio|order|'))).toBe(true);
  const before = (await plays(page)).length;

  await placeOrder(10);
  await sim.control('POST', '/portfolio/match', { code: CODE, username: USER.username, lots: 4 });
  await page.waitForTimeout(1500);
  await expect(strip(page).getByTestId('notification-item')).toHaveCount(0);
  expect((await plays(page)).length).toBe(before);
});

test('a withdrawal the exchange refuses raises a "WITHDRAW" error entry with its reason and the "bad" sound; the order stays open', async ({ page }) => {
  const id = await placeOrder(10);
  await expect(entry(page, `OPEN • BUY • ${CODE}@${PRICE} • 10L`)).toBeVisible();
  const reason = 'Order already in matching queue';
  await sim.control('POST', '/portfolio/refuse-withdraw', { message: reason });
  const token = await tradingToken();
  const before = (await plays(page)).filter((src) => src.includes('bad')).length;
  const answer = await fetch(`${sim.baseUrl}/api/portfolio/order/batch/cancel-ids`, {
    method: 'PUT',
    headers: { ...headers, Authorization: `Bearer ${token}` },
    body: JSON.stringify([id]),
  });
  expect(answer.status).toBe(200);

  const refused = entry(page, `WITHDRAW • ${reason}`);
  await expect(refused).toBeVisible();
  await expect(refused).toHaveAttribute('data-type', 'error');
  await expect.poll(async () => (await plays(page)).filter((src) => src.includes('bad')).length, { timeout: 10_000 }).toBeGreaterThan(before);
  await expect(strip(page).getByTestId('notification-item').filter({ hasText: 'WITHDRAWN' })).toHaveCount(0);
  const state = (await sim.control<{ orders: { id: number; status: string }[] }>('GET', `/portfolio/state?username=${USER.username}`)).body.data!;
  expect(state.orders.find((o) => o.id === id)?.status).toBe('OPEN');
});
