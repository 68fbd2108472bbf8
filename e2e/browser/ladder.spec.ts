// The fast order's ladder against a live sim: one- and two-click buys that rest and then fill, drag to
// amend, drop outside to withdraw, foreign drags that must do nothing, and the order queue.
import { expect, test, type Locator, type Page } from '../support/test';
import {
  countRequests,
  holdKey,
  MARKET_STATUS,
  openBuyWindow,
  openSignedIn,
  routeAllToSim,
  servePreferences,
  startMarketSim,
  unlockTrading,
} from '../support/market';
import { DEMO_USERS, type Sim } from '../support/sim';

const CODE = 'BKNU';
const USER = DEMO_USERS.user.username;

let sim: Sim;

interface SimOrder {
  id: number;
  jatsId: string;
  code: string;
  type: string;
  status: string;
  price: number;
  qty: number;
  done: number;
}
const orders = async () =>
  ((await sim.control<{ orders: SimOrder[] }>('GET', `/portfolio/state?username=${USER}`)).body.data!.orders ?? []).map(
    (o) => [o.code, o.type, o.status, o.price, o.qty, o.done],
  );

async function start(page: Page, change?: Record<string, unknown>): Promise<Locator> {
  sim = await startMarketSim();
  await routeAllToSim(page.context(), sim);
  if (change) await servePreferences(page.context(), sim, change);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await openSignedIn(page, sim);
  await unlockTrading(page);
  const win = await openBuyWindow(page, CODE);
  await win.getByRole('tab', { name: 'Fast Order', exact: true }).click();
  const ladder = win.getByTestId('ladder');
  await expect(ladder).toBeVisible();
  await expect(ladder.getByTestId('ladder-loading')).toHaveCount(0);
  return ladder;
}

test.afterEach(async () => {
  await sim?.stop();
});

/** The row of the best bid (the highest price with bid lots): a buy there rests. */
async function bestBidRow(ladder: Locator, below = 0): Promise<{ row: Locator; price: number }> {
  const rows = ladder.getByTestId('ladder-row');
  await expect.poll(async () => (await rows.getByTestId('ladder-bid-lot').allTextContents()).some((t) => t.trim() !== '')).toBe(true);
  const prices = await rows.evaluateAll((els) =>
    els.filter((el) => (el.querySelector('[data-testid="ladder-bid-lot"]')?.textContent ?? '').trim() !== '').map((el) => Number(el.getAttribute('data-price'))),
  );
  const price = prices[below]!;
  return { row: ladder.locator(`[data-testid="ladder-row"][data-price="${price}"]`), price };
}

test('two clicks with the preference on: the first arms, the second sends; the order rests, then fills', async ({ page }) => {
  const ladder = await start(page);
  const { row, price } = await bestBidRow(ladder);
  const buy = row.getByTestId('ladder-buy');
  await buy.click();
  await expect(buy).toHaveAttribute('data-armed', 'send');
  await expect(buy).toHaveText('1');
  expect(await orders()).toEqual([]);
  // Escape disarms; arming again and the second click sends.
  await page.keyboard.press('Escape');
  await expect(buy).not.toHaveAttribute('data-armed', 'send');
  await buy.click();
  await buy.click();
  await expect.poll(orders).toEqual([[CODE, 'BUY', 'OPEN', price, 1, 0]]);
  await expect(buy).toHaveText('1 (1)');
  await sim.control('POST', '/portfolio/match', { username: USER, code: CODE });
  await expect.poll(orders).toEqual([[CODE, 'BUY', 'MATCHED', price, 1, 1]]);
  await expect(buy).not.toHaveText('1 (1)');
});

test('one click with the preference off sends at once; the order rests, then fills', async ({ page }) => {
  const ladder = await start(page, { doubleClickFastOrder: false });
  const { row, price } = await bestBidRow(ladder);
  await row.getByTestId('ladder-buy').click();
  await expect.poll(orders).toEqual([[CODE, 'BUY', 'OPEN', price, 1, 0]]);
  await sim.control('POST', '/portfolio/match', { username: USER, code: CODE });
  await expect.poll(orders).toEqual([[CODE, 'BUY', 'MATCHED', price, 1, 1]]);
});

// One deliberate press, one order: the cells are buttons that keep the focus, so a held Enter goes on repeating
// on them after the order's answer, and the second click of a double click (the answer may come between the
// two) is no press of its own while one click sends.
type Press = (cell: Locator, answered: () => Promise<void>) => Promise<void>;
const heldEnter: Press = async (cell, answered) => {
  await cell.focus();
  await cell.page().keyboard.down('Enter');
  await answered();
  await holdKey(cell.page(), 'Enter', 3);
};
const doubleClick: Press = async (cell, answered) => {
  await cell.click();
  await answered();
  const box = (await cell.boundingBox())!;
  const mouse = cell.page().mouse;
  await mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await mouse.down({ clickCount: 2 });
  await mouse.up({ clickCount: 2 });
};
const PRESSES: { name: string; doubleClick: boolean; press: Press; sent: number }[] = [
  { name: 'a held Enter with one click to send', doubleClick: false, press: heldEnter, sent: 1 },
  { name: 'a double click with one click to send', doubleClick: false, press: doubleClick, sent: 1 },
  { name: 'a held Enter with two clicks to send', doubleClick: true, press: (cell) => cell.focus().then(() => holdKey(cell.page(), 'Enter')), sent: 0 },
  // With two clicks to send, a double click is both of them.
  { name: 'a double click with two clicks to send', doubleClick: true, press: (cell) => cell.dblclick(), sent: 1 },
];
for (const c of PRESSES) {
  test(`${c.name} is one press: ${c.sent ? 'one order' : 'the cell arms and sends nothing'}`, async ({ page }) => {
    const ladder = await start(page, { doubleClickFastOrder: c.doubleClick });
    const posts = countRequests(page, 'POST', /\/portfolio\/order$/);
    const { row, price } = await bestBidRow(ladder);
    const buy = row.getByTestId('ladder-buy');
    const one = [[CODE, 'BUY', 'OPEN', price, 1, 0]];
    await c.press(buy, async () => {
      await expect.poll(orders).toEqual(one);
      await expect(buy).toHaveText('1 (1)');
    });
    if (c.sent) {
      await expect(buy).toHaveText('1 (1)');
      expect(await orders()).toEqual(one);
    } else {
      await expect(buy).toHaveAttribute('data-armed', 'send');
      expect(await orders()).toEqual([]);
    }
    expect(posts).toHaveLength(c.sent);
  });
}

test('dragging an own order to another price amends it; dropping it outside withdraws it', async ({ page }) => {
  const ladder = await start(page, { doubleClickFastOrder: false, cancelConfirm: false });
  const from = await bestBidRow(ladder);
  const to = await bestBidRow(ladder, 2);
  await from.row.getByTestId('ladder-buy').click();
  await expect(from.row.getByTestId('ladder-buy')).toHaveText('1 (1)');

  await from.row.getByTestId('ladder-buy').dragTo(to.row.getByTestId('ladder-buy'));
  await expect.poll(orders).toEqual([
    [CODE, 'BUY', 'AMENDED', from.price, 1, 0],
    [CODE, 'BUY', 'OPEN', to.price, 1, 0],
  ]);
  await expect(to.row.getByTestId('ladder-buy')).toHaveText('1 (1)');

  // Onto the sell cell of a row: not its side, nothing happens.
  await to.row.getByTestId('ladder-buy').dragTo(from.row.getByTestId('ladder-sell'));
  await page.waitForTimeout(500);
  expect((await orders()).at(-1)).toEqual([CODE, 'BUY', 'OPEN', to.price, 1, 0]);

  await to.row.getByTestId('ladder-buy').dragTo(page.getByTestId('company-window').getByTestId('company-code'));
  await expect.poll(orders).toEqual([
    [CODE, 'BUY', 'AMENDED', from.price, 1, 0],
    [CODE, 'BUY', 'WITHDRAWN', to.price, 1, 0],
  ]);
});

test('text dragged from elsewhere and dropped on the page or the ladder withdraws and amends nothing', async ({ page }) => {
  const ladder = await start(page, { doubleClickFastOrder: false, cancelConfirm: false });
  const { row, price } = await bestBidRow(ladder);
  const other = await bestBidRow(ladder, 1);
  await row.getByTestId('ladder-buy').click();
  await expect.poll(orders).toEqual([[CODE, 'BUY', 'OPEN', price, 1, 0]]);

  // A stranger to the ladder carrying exactly what a drag of that order would carry, and loose texts.
  for (const text of [`${price}|B`, 'B', '|B', 'ALL']) {
    await page.evaluate((t) => {
      document.getElementById('foreign-drag')?.remove();
      const el = document.createElement('div');
      el.id = 'foreign-drag';
      el.draggable = true;
      el.textContent = 'drag me';
      el.style.cssText = 'position:fixed;left:4px;bottom:4px;z-index:99999;padding:4px;background:#fff';
      el.addEventListener('dragstart', (e) => e.dataTransfer?.setData('text/plain', t));
      document.body.appendChild(el);
    }, text);
    await page.locator('#foreign-drag').dragTo(page.getByTestId('company-window').getByTestId('company-code'));
    await page.locator('#foreign-drag').dragTo(other.row.getByTestId('ladder-buy'));
  }
  await page.waitForTimeout(800);
  expect(await orders()).toEqual([[CODE, 'BUY', 'OPEN', price, 1, 0]]);
  await expect(page.getByTestId('cancel-order-confirm')).toHaveCount(0);
});

test('the order queue shows the own order at its place in the exchange queue', async ({ page }) => {
  const ladder = await start(page, { doubleClickFastOrder: false });
  const { row, price } = await bestBidRow(ladder);
  // 120 orders of the crowd, 2 lots each, ahead of ours: it is the 121st, on the queue's third page.
  await sim.control('POST', '/market/level', { code: CODE, side: 'bid', price, lot: 240, freq: 120 });
  await expect(row.getByTestId('ladder-bid-lot')).toHaveText('240');
  await row.getByTestId('ladder-buy').click();
  await expect.poll(orders).toEqual([[CODE, 'BUY', 'OPEN', price, 1, 0]]);
  await expect(row.getByTestId('ladder-bid-lot')).toHaveText('241');
  const state = await sim.control<{ orders: SimOrder[] }>('GET', `/portfolio/state?username=${USER}`);
  const jatsId = state.body.data!.orders[0]!.jatsId;
  expect(BigInt(jatsId) > 2n ** 53n).toBe(true);

  await row.getByTestId('ladder-bid-lot').click();
  const dialog = page.getByTestId('order-queue');
  await expect(dialog).toBeVisible();
  await expect(dialog.getByRole('heading')).toHaveText(`Order Queue ${CODE}`);
  const mine = dialog.getByTestId('queue-row-mine');
  const crowd = dialog.getByTestId('queue-row');
  const counter = dialog.getByTestId('queue-own-count');
  const next = dialog.getByTestId('queue-next-mine');
  const place = (r: Locator) => r.locator('span').first();
  // The head of the queue; the own order is not among the first page's rows, so "Next My Order" leads there.
  await expect(place(crowd.first())).toHaveText('1');
  await expect(counter).toHaveText('0 / 1');
  await expect(mine).toHaveCount(0);
  await next.click();
  await expect(mine).toHaveCount(1);
  await expect(place(mine)).toHaveText('121');
  await expect(mine).toContainText(jatsId);
  await expect(mine.locator('span').last()).toHaveText('240');
  await expect(counter).toHaveText('1 / 1');
  await expect(next).toBeDisabled();

  // Back to the head, and scrolling on loads page after page until the own order comes, at the same place.
  await dialog.getByRole('button', { name: 'Reset' }).click();
  await expect(place(crowd.first())).toHaveText('1');
  await expect(counter).toHaveText('0 / 1');
  await expect(async () => {
    await crowd.first().hover();
    await page.mouse.wheel(0, 4000);
    await expect(mine).toHaveCount(1, { timeout: 500 });
  }).toPass({ timeout: 30_000 });
  await expect(place(mine)).toHaveText('121');
  await expect(counter).toHaveText('1 / 1');
  await expect(next).toBeDisabled();
});

test('the shortcut chips under the fast order set its lots from the limit and the holding, and a ladder click sends them', async ({ page }) => {
  const ladder = await start(page, { doubleClickFastOrder: false });
  const panel = page.getByTestId('company-window').getByTestId('fast-order');
  const lot = panel.locator('label').filter({ has: page.getByText('Lot', { exact: true }) }).locator('input');
  const lots = async () => Number((await lot.inputValue()).replace(/\D/g, ''));
  const chip = (text: string) => panel.getByTestId('quantity-shortcuts').getByTestId('shortcut-chip').filter({ hasText: new RegExp(`^${text}$`) });
  await expect(panel.getByTestId('quantity-shortcuts').getByTestId('shortcut-chip')).toHaveText(['10% B', '50% B', '100% B', '50% S', '100% S']);

  // 100 % of the limit is what "Max Limit" gives; 100 % of the holding is "Available".
  await panel.getByRole('button', { name: 'Max Limit' }).click();
  const maxLimit = await lots();
  expect(maxLimit).toBeGreaterThan(1);
  await lot.fill('1');
  await lot.press('Tab');
  await chip('100% B').click();
  await expect.poll(lots).toBe(maxLimit);
  await chip('10% B').click();
  const tenth = await lots();
  expect(tenth).toBeLessThan(maxLimit);
  expect(Math.abs(tenth - maxLimit / 10)).toBeLessThanOrEqual(1);
  const held = await panel.getByTestId('fast-stats').getByRole('button', { name: /Available/ }).locator('b').textContent();
  await chip('100% S').click();
  await expect.poll(lots).toBe(held === '-' ? 0 : Number(held!.replace(/\D/g, '')));

  await chip('10% B').click();
  await expect.poll(lots).toBe(tenth);
  const { row, price } = await bestBidRow(ladder);
  await row.getByTestId('ladder-buy').click();
  await expect.poll(orders).toEqual([[CODE, 'BUY', 'OPEN', price, tenth, 0]]);
});

test("the order book's queue link without a trading session asks for the PIN, then follows the own orders", async ({ page }) => {
  sim = await startMarketSim();
  await routeAllToSim(page.context(), sim);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await openSignedIn(page, sim);
  const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
  await search.click();
  await search.fill(CODE);
  await page.locator(`[data-stock-row="${CODE}"]`).first().click();
  const win = page.getByTestId('company-window');
  await expect(win.getByTestId('company-code')).toHaveText(CODE);
  const best = win.getByTestId('company-market-tab').getByTestId('book-row').first();
  // Frequency, then lots of the best bid.
  await expect(best.locator('button').nth(1)).not.toHaveText('');
  const loads: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes(`/api/catalog/order-queue/${CODE}?`)) loads.push(new URL(r.url()).searchParams.get('cursor') ?? '');
  });
  await best.locator('button').nth(1).click();

  const dialog = page.getByTestId('order-queue');
  await expect(dialog.getByTestId('queue-row').first().locator('span').first()).toHaveText('1');
  await expect(dialog.getByText('Track Your Order')).toBeVisible();
  await expect(dialog.getByTestId('queue-own-count')).toHaveCount(0);
  await dialog.getByRole('button', { name: 'Login' }).click();
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await page.keyboard.type(DEMO_USERS.user.pin);
  await page.keyboard.press('Enter');
  await expect(dialog.getByTestId('queue-own-count')).toHaveText('0 / 0');
  await expect(dialog.getByTestId('queue-next-mine')).toBeDisabled();
  await expect(dialog.getByText('Track Your Order')).toHaveCount(0);
  // Loaded again from the head once the PIN went through, once (the Enter that sent the PIN does not ask twice).
  await expect.poll(() => loads).toEqual(['0', '0']);
  await page.waitForTimeout(500);
  expect(loads).toEqual(['0', '0']);
  await expect(dialog.getByTestId('queue-row').first().locator('span').first()).toHaveText('1');
});

test('"Max Cash" of the fast order buys with the balance cash: an open buy does not take from it', async ({ page }) => {
  const ladder = await start(page, { doubleClickFastOrder: false });
  const panel = page.getByTestId('company-window').getByTestId('fast-order');
  const lot = panel.locator('label').filter({ has: page.getByText('Lot', { exact: true }) }).locator('input');
  const lots = async () => Number((await lot.inputValue()).replace(/\D/g, ''));
  const limit = panel.getByTestId('fast-stats').locator('b').first();
  await expect(limit).not.toHaveText('-');
  // Both answers are read at the price the order is sent at: the market moves, and lots follow the price.
  const { row, price } = await bestBidRow(ladder);
  const priceField = panel.locator('label').filter({ has: page.getByText('Price', { exact: true }) }).locator('input');
  await priceField.fill(String(price));
  await priceField.press('Tab');
  await panel.getByRole('button', { name: 'Max Cash' }).click();
  const before = await lots();
  expect(before).toBeGreaterThan(10);

  await lot.fill('10');
  await lot.press('Tab');
  const limitBefore = await limit.textContent();
  await row.getByTestId('ladder-buy').click();
  await expect.poll(orders).toEqual([[CODE, 'BUY', 'OPEN', price, 10, 0]]);
  // The open buy reached the panel's balance (the limit fell by it) before "Max Cash" is asked again.
  await expect(limit).not.toHaveText(limitBefore!);
  await expect(priceField).toHaveValue(price.toLocaleString('en-US'));
  await panel.getByRole('button', { name: 'Max Cash' }).click();
  await expect.poll(lots).toBe(before);
});
