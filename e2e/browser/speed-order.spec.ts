// The speed order beside a workspace order book: its two forms, the slider rules, the confirmation, its keys,
// and the popup's end on a press outside it.
import { expect, test, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim, shownAmount, startMarketSim, unlockTrading } from '../support/market';
import { DEMO_USERS, type Sim } from '../support/sim';
import { apiToken } from '../support/workspaces';

const USER = DEMO_USERS.user.username;
const CODE = 'BKNU';
// budi's own fees: what a lot costs on top of its value, and what a sale keeps.
const BUY_FEE = 0.0015;
// 150 shares: one and a half lots, so one lot may be sold and two may not.
const HELD_SHARES = 150;

let sim: Sim;

test.beforeEach(async ({ context, page }) => {
  sim = await startMarketSim();
  await routeAllToSim(context, sim);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await sim.control('POST', '/portfolio/account', { username: USER, positions: { [CODE]: HELD_SHARES } });
});

test.afterEach(async () => {
  await sim?.stop();
});

interface SimOrder {
  id: number;
  code: string;
  type: string;
  price: number;
  qty: number;
  form?: string;
}
const orders = async () =>
  (await sim.control<{ orders: SimOrder[] }>('GET', `/portfolio/state?username=${USER}`)).body.data!.orders;

const step = (price: number, up: boolean) => {
  for (const [bound, size] of [[200, 1], [500, 2], [2000, 5], [5000, 10]] as const) if (up ? price < bound : price <= bound) return size;
  return 25;
};

async function bookOnCanvas(page: Page): Promise<Locator> {
  await openSignedIn(page, sim);
  await page.setViewportSize({ width: 1600, height: 900 });
  await unlockTrading(page);
  const top = page.getByTestId('top-bar');
  await top.getByTestId('workspace-picker-button').click();
  await page.getByTestId('blank-space-card').click();
  await expect(page.getByTestId('workspace-empty')).toBeVisible();
  await top.getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').getByRole('button', { name: 'Order Book', exact: true }).click();
  const book = page.getByTestId('widget-frame').first();
  await book.getByTestId('stock-header').getByRole('button').first().click();
  await book.getByRole('textbox', { name: 'Stock code' }).fill(CODE);
  await page.keyboard.press('Enter');
  await expect(book.getByTestId('stock-header')).toHaveAttribute('data-code', CODE);
  return book;
}

/** Opens the speed order with a double click on the best bid's price; answers the popup and that price. */
async function openAtBid(page: Page, book: Locator): Promise<{ popup: Locator; price: number }> {
  const bid = book.getByTestId('book-row').first().locator('button.text-right.font-semibold');
  await expect(bid).not.toBeEmpty();
  const price = shownAmount((await bid.textContent()) ?? '');
  await bid.dblclick();
  const popup = page.getByTestId('floating-popup');
  await expect(popup).toHaveCount(1);
  return { popup, price };
}

const fieldOf = (form: Locator, caption: 'Price' | 'Lot') =>
  form.locator('label').filter({ has: form.page().getByText(caption, { exact: true }) }).locator('input');
const totalOf = (form: Locator) => form.locator('div').filter({ hasText: /^Total \(Net\)/ }).locator('b');

test("the speed order opens beside the book both from a double click and from the price's context menu", async ({ page }) => {
  const book = await bookOnCanvas(page);
  const frame = (await book.boundingBox())!;
  const beside = async (popup: Locator) => {
    const box = (await popup.boundingBox())!;
    // The book's left side, or its right when there is no room: touching the book, never across the screen.
    const gap = box.x + box.width <= frame.x + 1 ? frame.x - (box.x + box.width) : box.x - (frame.x + frame.width);
    expect(gap).toBeGreaterThanOrEqual(-1);
    expect(gap).toBeLessThanOrEqual(24);
  };
  const { popup } = await openAtBid(page, book);
  await beside(popup);
  const byClick = (await popup.boundingBox())!;
  await page.keyboard.press('Escape');
  await expect(popup).toHaveCount(0);
  const bid = book.getByTestId('book-row').first().locator('button.text-right.font-semibold');
  await bid.click({ button: 'right' });
  await page.locator('[data-context-menu]').getByRole('menuitem', { name: /^Speed Order at / }).click();
  await expect(popup).toHaveCount(1);
  await beside(popup);
  expect((await popup.boundingBox())!.x).toBe(byClick.x);
});

test('the two forms show their maxima; the slider and the typed lots follow each other; a sale beyond the holding is refused', async ({ page }) => {
  const book = await bookOnCanvas(page);
  const { popup, price } = await openAtBid(page, book);
  const buy = popup.getByTestId('speed-buy');
  const sell = popup.getByTestId('speed-sell');
  await expect(buy.locator('b').first()).toHaveText('Buy');
  await expect(buy).toContainText(CODE);
  await expect(sell.locator('b').first()).toHaveText('Sell');
  // Both start at the clicked price, with no lots; the buy's lot field takes the focus.
  for (const form of [buy, sell]) {
    await expect.poll(async () => shownAmount(await fieldOf(form, 'Price').inputValue())).toBe(price);
    await expect(fieldOf(form, 'Lot')).toHaveValue('');
    await expect(form.getByRole('button', { name: /^(Buy|Sell)$/ })).toBeDisabled();
  }
  await expect(fieldOf(buy, 'Lot')).toBeFocused();
  await expect(buy.getByRole('combobox', { name: 'Expiry' }).locator('option')).toHaveText(['DAY', 'GTC', 'SESSION']);

  // The buy's slider counts Rupiah up to the trading limit; the sell's counts lots up to the holding.
  const limitText = (await buy.locator('div').filter({ hasText: /^Limit:/ }).locator('b').textContent()) ?? '';
  expect(limitText).toMatch(/^Rp [\d,]+$/);
  const limit = shownAmount(limitText);
  expect(limit).toBeGreaterThan(0);
  const buySlider = buy.getByRole('slider');
  const sellSlider = sell.getByRole('slider');
  await expect(buySlider).toHaveAttribute('max', String(limit));
  await expect(sell.locator('div').filter({ hasText: /^Available:/ }).locator('b')).toHaveText('1.5');
  await expect(sellSlider).toHaveAttribute('max', '1.5');

  // A Rupiah amount on the slider buys the whole lots it pays for, fees included.
  const lotCost = price * 100 * (1 + BUY_FEE);
  const amount = Math.floor(lotCost * 3.5);
  await buySlider.fill(String(amount));
  await expect(fieldOf(buy, 'Lot')).toHaveValue('3');
  await expect(buy).toContainText(`${Math.round((amount / limit) * 100)}%`);
  await expect(buy.getByRole('button', { name: 'Buy' })).toBeEnabled();
  // Typed lots put the slider at the total's whole Rupiah.
  await fieldOf(buy, 'Lot').fill('2');
  await expect(buySlider).toHaveValue(String(Math.floor(2 * lotCost)));
  await expect.poll(async () => shownAmount((await totalOf(buy).textContent()) ?? '')).toBe(Math.round(2 * lotCost));

  await sellSlider.fill('1');
  await expect(fieldOf(sell, 'Lot')).toHaveValue('1');
  await expect(sell).toContainText('67%');
  await expect(sell.getByRole('button', { name: 'Sell' })).toBeEnabled();
  await fieldOf(sell, 'Lot').fill('2');
  await expect(sell.getByRole('button', { name: 'Sell' })).toBeDisabled();
  await expect(sell).toContainText('100%');

  // A press inside the popup keeps it; one on the canvas outside ends it.
  await sell.locator('span').filter({ hasText: /^Total \(Net\)$/ }).click();
  await expect(popup).toHaveCount(1);
  await page.getByTestId('workspace-canvas').click({ position: { x: 1200, y: 700 } });
  await expect(popup).toHaveCount(0);
});

test('arrow keys step the fields; Enter asks for confirmation, Escape leaves the lots, and the confirmed order is sent', async ({ page }) => {
  const book = await bookOnCanvas(page);
  const { popup, price } = await openAtBid(page, book);
  const buy = popup.getByTestId('speed-buy');
  const lots = fieldOf(buy, 'Lot');
  await expect(lots).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  await expect(lots).toHaveValue('2');
  await page.keyboard.press('ArrowDown');
  await expect(lots).toHaveValue('1');
  const priceField = fieldOf(buy, 'Price');
  await priceField.focus();
  await page.keyboard.press('ArrowUp');
  const up = price + step(price, true);
  await expect.poll(async () => shownAmount(await priceField.inputValue())).toBe(up);
  await page.keyboard.press('ArrowDown');
  await expect.poll(async () => shownAmount(await priceField.inputValue())).toBe(price);

  // Enter sends the form; the confirmation (on by default) comes first, and nothing is posted yet.
  await lots.focus();
  await page.keyboard.press('Enter');
  const confirm = page.getByTestId('order-confirm');
  await expect(confirm).toBeVisible();
  expect(await orders()).toHaveLength(0);
  await page.keyboard.press('Escape');
  await expect(confirm).toHaveCount(0);
  await expect(popup).toHaveCount(1);
  await expect(lots).toHaveValue('1');
  expect(await orders()).toHaveLength(0);

  await buy.getByRole('button', { name: 'Buy' }).click();
  await expect(confirm).toBeVisible();
  const posted = page.waitForRequest((r) => r.url().endsWith('/api/portfolio/order') && r.method() === 'POST');
  await page.keyboard.press('Enter');
  const request = await posted;
  expect(request.headers()['x-app-form']).toBe('so');
  expect(request.postDataJSON()).toMatchObject({ qty: 1, isBuy: true, price, code: CODE, useLimit: true, orderType: 'limit', expire: 'day', gtc: false });
  await expect(confirm).toHaveCount(0);
  await expect.poll(async () => (await orders()).map((o) => [o.code, o.type, o.price, o.qty])).toEqual([[CODE, 'BUY', price, 1]]);
  // Confirmed: the lots and the slider start again, and the popup stays for the next order.
  await expect(lots).toHaveValue('');
  await expect(buy.getByRole('slider')).toHaveValue('0');
  await expect(popup).toHaveCount(1);
});

test('without confirmation a refusal keeps the lots with the reason shown, and a sale goes straight out', async ({ page }) => {
  const token = await apiToken(sim);
  const current = await (await fetch(`${sim.baseUrl}/api/workspace/settings`, { headers: { 'X-HEADER': 't', Authorization: `Bearer ${token}` } })).json();
  const saved = await fetch(`${sim.baseUrl}/api/workspace/settings`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json', 'X-HEADER': 't', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ ...current.data, orderConfirm: false }),
  });
  expect(saved.status).toBe(200);

  const book = await bookOnCanvas(page);
  const { popup, price } = await openAtBid(page, book);
  const sell = popup.getByTestId('speed-sell');
  await sim.control('POST', '/portfolio/reject', { message: 'Order rejected by the exchange desk' });
  await fieldOf(sell, 'Lot').fill('1');
  await fieldOf(sell, 'Lot').press('Enter');
  await expect(page.getByText('Order rejected by the exchange desk')).toBeVisible();
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
  await expect(fieldOf(sell, 'Lot')).toHaveValue('1');
  expect(await orders()).toHaveLength(0);

  await sell.getByRole('button', { name: 'Sell' }).click();
  await expect.poll(async () => (await orders()).map((o) => [o.code, o.type, o.price, o.qty])).toEqual([[CODE, 'SELL', price, 1]]);
  await expect(fieldOf(sell, 'Lot')).toHaveValue('');
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
});
