import { expect, test, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, routeAllToSim, shownAmount, signIn, startMarketSim, StreamLog, unlockTrading } from '../support/market';
import { DEMO_USERS, type Sim } from '../support/sim';

// budi holds none of BKNU (bought here) and 60 lots of SGRA (sold beyond here); the market moves only when stepped.
const BUY_CODE = 'BKNU';
const SELL_CODE = 'SGRA';
const USER = DEMO_USERS.user.username;

let sim: Sim;
let streams: StreamLog;

test.beforeEach(async ({ context, page }) => {
  sim = await startMarketSim();
  await routeAllToSim(context, sim);
  streams = new StreamLog(page);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await signIn(page, sim);
  await unlockTrading(page);
});

test.afterEach(async () => {
  await sim?.stop();
});

interface SimOrder {
  id: number;
  code: string;
  type: string;
  status: string;
  price: number;
  qty: number;
  done: number;
}
interface SimAccount {
  balance: { cash: number; open: number; potensial: number };
  positions: { code: string; total: number; available: number }[];
  orders: SimOrder[];
}
const account = async () => (await sim.control<SimAccount>('GET', `/portfolio/state?username=${USER}`)).body.data!;

/** Opens the company window the way a user does: the top bar's Buy (F2) or Sell (F4), then the stock's code. */
async function openOrderWindow(page: Page, side: 'BUY' | 'SELL', code: string): Promise<Locator> {
  await page.keyboard.press(side === 'BUY' ? 'F2' : 'F4');
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await expect(win.getByRole('tab', { name: 'Order', exact: true })).toHaveAttribute('aria-selected', 'true');
  const field = win.getByRole('textbox', { name: 'Stock code' });
  await expect(field).toBeFocused();
  await page.keyboard.type(code);
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(code);
  await expect(win.getByTestId('stock-header-price')).toBeVisible();
  await expect(win.getByTestId('order-form')).toBeVisible();
  return win;
}

const form = (win: Locator) => win.getByTestId('order-form');
// The form's rows are labels holding a caption and a stepper.
const field = (win: Locator, caption: string) =>
  form(win).locator('label').filter({ has: win.page().getByText(caption, { exact: true }) }).locator('input');
const priceField = (win: Locator) => field(win, 'Price');
const lotField = (win: Locator) => field(win, 'Lot');

async function enter(win: Locator, lots: number, price?: number): Promise<void> {
  if (price !== undefined) await priceField(win).fill(String(price));
  await lotField(win).fill(String(lots));
  await lotField(win).press('Tab');
}

/** The best bid of the window's book: a buy there rests instead of taking the offers. */
async function bestBid(win: Locator): Promise<number> {
  const row = win.getByTestId('company-order-tab').getByTestId('book-row').first();
  await expect(row).toBeVisible();
  // Columns: frequency and lot of the bid, then its price.
  const bidPrice = row.locator('button.text-right.font-semibold').first();
  await expect(bidPrice).not.toBeEmpty();
  return shownAmount((await bidPrice.textContent()) ?? '');
}

const tradeFrames = (kind: string) =>
  streams
    .of('trade')
    .flatMap((r) => r.received)
    .filter((f) => f.startsWith(`${kind}$`) || f.startsWith(`${kind}|`));

test('a confirmed buy appears, fills in part and then in full, and the balance and position follow live', async ({ page }) => {
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const price = await bestBid(win);
  expect(price).toBeGreaterThan(0);
  const lots = 3;
  const cost = price * lots * 100;

  const power = form(win).getByTestId('buying-power');
  await expect(power).not.toHaveText(/^-?$/);
  const before = shownAmount((await power.textContent()) ?? '');
  expect(before).toBe(100_000_000);

  await enter(win, lots, price);
  await expect(form(win).getByTestId('insufficient-trading')).toHaveCount(0);
  await form(win).getByTestId('order-send').click();
  const confirm = page.getByTestId('order-confirm');
  await expect(confirm).toBeVisible();
  await confirm.getByTestId('confirm-send').click();
  await expect(confirm).toHaveCount(0);

  // Accepted and resting: the order sits on its bid level, and its cost is held from the buying power.
  await expect.poll(async () => (await account()).orders.map((o) => [o.code, o.type, o.status, o.price, o.qty, o.done])).toEqual([
    [BUY_CODE, 'BUY', 'OPEN', price, lots, 0],
  ]);
  const book = win.getByTestId('company-order-tab');
  const ownBid = book.locator('[data-testid="book-row"] button[style*="inset 3px"]');
  await expect(ownBid.first()).toBeVisible();
  await expect.poll(async () => shownAmount((await power.textContent()) ?? '')).toBeLessThan(before);
  const held = before - shownAmount((await power.textContent()) ?? '');
  expect(held).toBeGreaterThanOrEqual(cost);
  await expect(book.getByTestId('position')).toHaveCount(0);

  // One lot fills: the position shows it, the order is still open on its level.
  await sim.control('POST', '/portfolio/match', { code: BUY_CODE, username: USER, lots: 1 });
  await expect(book.getByTestId('position')).toHaveText(/Tot 1\s*Avail 1$/);
  await expect.poll(async () => (await account()).orders[0]?.done).toBe(1);
  expect((await account()).orders[0]?.status).toBe('OPEN');
  await expect(ownBid.first()).toBeVisible();

  // The rest fills: the position holds all three lots, the mark goes and the cash is spent.
  await sim.control('POST', '/portfolio/match', { code: BUY_CODE, username: USER });
  await expect(book.getByTestId('position')).toHaveText(/Tot 3\s*Avail 3$/);
  await expect(ownBid).toHaveCount(0);
  const state = await account();
  expect(state.orders[0]).toMatchObject({ status: 'MATCHED', done: lots });
  expect(state.balance.open).toBe(0);
  // Buying power of a plain account (multiplier 1): potential plus cash less what is open, to the rupiah.
  const { potensial, cash } = state.balance;
  await expect.poll(async () => shownAmount((await power.textContent()) ?? '')).toBe(Math.round(potensial + cash));
  expect(cash).toBeLessThanOrEqual(before - cost);

  // All of it reached the page live on the trade stream, not by reloading.
  // order$<action>|<status>|<id>|…|<done>|<code>|…: accepted, one lot, then all of it.
  const orderSteps = tradeFrames('order')
    .map((f) => f.slice('order$'.length).split('|'))
    .filter((fields) => fields[11] === BUY_CODE)
    .map((fields) => `${fields[0]}/${fields[1]}`);
  expect(orderSteps).toEqual(['O/OPEN', 'M/OPEN', 'M/MATCHED']);
  expect(tradeFrames('balance').length).toBeGreaterThanOrEqual(3);
  expect(tradeFrames('stock').length).toBeGreaterThanOrEqual(2);
});

test('a buy beyond the trading limit shows its message and is not sent', async ({ page }) => {
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const price = await bestBid(win);
  // More lots than 100 M of buying power pays for at this price.
  const lots = Math.ceil(100_000_000 / (price * 100)) + 10;
  await enter(win, lots, price);
  const message = form(win).getByTestId('insufficient-trading');
  await expect(message).toContainText('Insufficient Trading Balance.');
  const send = form(win).getByTestId('order-send');
  await expect(send).toBeDisabled();
  await send.click({ force: true });
  await lotField(win).press('Enter');
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
  expect((await account()).orders).toEqual([]);
});

test('a sell beyond the available lots shows its message and is not sent', async ({ page }) => {
  const win = await openOrderWindow(page, 'SELL', SELL_CODE);
  await expect(form(win).getByTestId('available-lot')).toHaveText('60 Lot');
  await enter(win, 61);
  await expect(form(win).getByTestId('insufficient-lots')).toBeVisible();
  const send = form(win).getByTestId('order-send');
  await expect(send).toBeDisabled();
  await send.click({ force: true });
  await lotField(win).press('Enter');
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
  const state = await account();
  expect(state.orders).toEqual([]);
  expect(state.positions.find((p) => p.code === SELL_CODE)).toMatchObject({ total: 6000, available: 6000 });
});

test("a refused order shows the server's message", async ({ page }) => {
  const refusal = 'Order refused by the exchange gateway';
  await sim.control('POST', '/portfolio/reject', { message: refusal });
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const price = await bestBid(win);
  await enter(win, 1, price);
  await form(win).getByTestId('order-send').click();
  const confirm = page.getByTestId('order-confirm');
  await expect(confirm).toBeVisible();
  await confirm.getByTestId('confirm-send').click();
  await expect(page.getByText(refusal)).toBeVisible();
  expect((await account()).orders).toEqual([]);
});

test('a sell the exchange rejects shows as a Sell of its stock in the list, its detail and the strip', async ({ page }) => {
  await sim.control('POST', '/portfolio/reject', { message: 'Rejected by the exchange', mode: 'exchange' });
  const win = await openOrderWindow(page, 'SELL', SELL_CODE);
  const price = await bestBid(win);
  await enter(win, 1, price);
  await form(win).getByTestId('order-send').click();
  await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
  await expect.poll(async () => (await account()).orders.map((o) => [o.code, o.type, o.status])).toEqual([[SELL_CODE, 'SELL', 'BAD']]);

  const row = win.getByTestId('order-list').getByTestId('order-row');
  await expect(row).toHaveCount(1);
  await expect(row.getByTestId('order-status')).toHaveText('BAD');
  await expect(row.getByTestId('order-row-open')).toHaveAccessibleName(new RegExp(`^Sell ${SELL_CODE}\\b`));
  await expect(page.getByTestId('notification-strip')).toContainText(/BAD\s*•\s*SELL/);
  await row.click();
  const detail = page.getByTestId('order-detail');
  await expect(detail.getByTestId('detail-code')).toHaveText(SELL_CODE);
  await expect(detail.getByTestId('detail-type')).toHaveText('SELL with Limit Order');
  await expect(detail.getByTestId('detail-status')).toHaveText('BAD');
});

test('a price off the tick grid is flagged and not sent; a step from it lands on the grid', async ({ page }) => {
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const problem = form(win).getByTestId('order-input-problem');
  const send = form(win).getByTestId('order-send');
  // 1,003 lies in the band that steps by 5.
  await enter(win, 1, 1003);
  await expect(problem).toHaveText('Price must be a multiple of 5 at this price');
  await expect(problem).toHaveClass(/text-error/);
  // Told next to the fields, not below the fold of a form taller than its column.
  await expect(problem).toBeInViewport();
  await expect(send).toBeDisabled();
  await lotField(win).press('Enter');
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);

  await priceField(win).press('ArrowUp');
  await expect(priceField(win)).toHaveValue('1,005');
  await expect(problem).toHaveCount(0);
  await expect(send).toBeEnabled();
  await priceField(win).fill('1003');
  await expect(problem).toBeVisible();
  await priceField(win).press('ArrowDown');
  await expect(priceField(win)).toHaveValue('1,000');
  await expect(problem).toHaveCount(0);
  expect((await account()).orders).toEqual([]);
});

test('Enter in the confirmation: the held Enter that sent the form and Enter on Cancel send nothing; a new press sends', async ({ page }) => {
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const price = await bestBid(win);
  await enter(win, 2, price);
  const confirm = page.getByTestId('order-confirm');

  // Enter in the Lot field sends the form; held down, it repeats into the open dialog.
  await lotField(win).focus();
  await page.keyboard.down('Enter');
  await expect(confirm).toBeVisible();
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  await expect(confirm.getByTestId('confirm-send')).toBeEnabled();
  expect((await account()).orders).toEqual([]);

  // Enter on a focused Cancel is Cancel.
  await confirm.getByRole('button', { name: 'Cancel' }).focus();
  await page.keyboard.press('Enter');
  await expect(confirm).toHaveCount(0);
  expect((await account()).orders).toEqual([]);

  // A new press with the focus outside the dialog's controls confirms, and the form starts over.
  await lotField(win).press('Enter');
  await expect(confirm).toBeVisible();
  await page.keyboard.press('Enter');
  await expect(confirm).toHaveCount(0);
  await expect.poll(async () => (await account()).orders.map((o) => [o.code, o.type, o.price, o.qty])).toEqual([[BUY_CODE, 'BUY', price, 2]]);
  await expect(lotField(win)).toHaveValue('');
});

test('a double click on Buy leaves its confirmation open: the second click on its backdrop does not close it', async ({ page }) => {
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const price = await bestBid(win);
  await enter(win, 2, price);
  const confirm = page.getByTestId('order-confirm');
  await form(win).getByTestId('order-send').dblclick();
  await expect(confirm).toBeVisible();
  await expect(confirm.getByTestId('confirm-send')).toBeEnabled();
  await confirm.getByTestId('confirm-send').click();
  await expect(confirm).toHaveCount(0);
  await expect.poll(async () => (await account()).orders.map((o) => [o.code, o.type, o.price, o.qty])).toEqual([[BUY_CODE, 'BUY', price, 2]]);
});

test('typing behind an open confirmation changes nothing: the focus is in the dialog, and returns to the form after', async ({ page }) => {
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const price = await bestBid(win);
  await enter(win, 2, price);
  const confirm = page.getByTestId('order-confirm');
  const shownPrice = await priceField(win).inputValue();
  await lotField(win).press('Enter');
  await expect(confirm).toBeVisible();
  await page.keyboard.type('5');
  await expect(confirm).toBeVisible();
  expect(await lotField(win).inputValue()).toBe('2');
  expect(await priceField(win).inputValue()).toBe(shownPrice);
  await page.keyboard.press('Enter');
  await expect(confirm).toHaveCount(0);
  await expect.poll(async () => (await account()).orders.map((o) => [o.code, o.type, o.price, o.qty])).toEqual([[BUY_CODE, 'BUY', price, 2]]);
  // The focus is back where the dialog was opened from.
  await expect(lotField(win)).toBeFocused();
});

test('Enter on "Session Expired" opened above an order confirmation is its Login, and places no order', async ({ page }) => {
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  await enter(win, 1, await bestBid(win));
  await form(win).getByTestId('order-send').click();
  const confirm = page.getByTestId('order-confirm');
  await expect(confirm).toBeVisible();

  // A background request answers 401: the market stream's reconnection asks for its key.
  await sim.force({ path: '/identity/socket-token/market', method: 'POST', status: 401 });
  await sim.control('POST', '/stream/drop', { endpoint: 'market', mode: 'close' });
  const expired = page.getByRole('dialog').filter({ hasText: 'Session Expired' });
  await expect(expired.getByRole('button', { name: 'Login' })).toBeFocused({ timeout: 15_000 });
  await expect(confirm).toBeVisible();
  await page.keyboard.press('Enter');
  // The Login button reloads the page into the session; the confirmation beneath sent nothing.
  await expect(expired).toHaveCount(0);
  await expect(page.getByTestId('main-layout').or(page.getByRole('heading', { name: 'Login ke Vantrel' }))).toBeVisible();
  expect((await account()).orders).toEqual([]);
});

test('a symbol search left open under the stock window takes none of its keys', async ({ page }) => {
  const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
  await search.click();
  await page.keyboard.type(SELL_CODE);
  await expect(page.locator(`[data-search-popup] [data-stock-row="${SELL_CODE}"]`)).toBeVisible();

  // F2 opens the stock window above the open search.
  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  const code = win.getByRole('textbox', { name: 'Stock code' });
  await expect(code).toBeFocused();
  await page.keyboard.type(BUY_CODE);
  await expect(page.locator(`[data-modal-layer] [data-search-popup] [data-stock-row="${BUY_CODE}"]`).first()).toBeVisible();
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(BUY_CODE);
  await expect(form(win)).toBeVisible();
  const price = await bestBid(win);
  await priceField(win).fill(String(price));
  await priceField(win).press('Tab');
  await expect(priceField(win)).not.toBeFocused();
  await lotField(win).fill('1');
  await lotField(win).press('Enter');
  await expect(page.getByTestId('order-confirm')).toBeVisible();
  await expect(page.locator(`[data-search-popup] [data-stock-row="${SELL_CODE}"]`)).toBeAttached();
});

test('a late first book does not take the focus from the Lot field', async ({ page }) => {
  await sim.control('POST', '/delay', { ms: 2500, path: `/catalog/company/${BUY_CODE}/order-book` });
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  await expect(priceField(win)).toBeFocused();
  await lotField(win).click();
  await page.keyboard.type('4');
  const row = win.getByTestId('company-order-tab').getByTestId('book-row').first();
  await expect(row).toBeVisible({ timeout: 10_000 });
  // The first book still sets the price to its best offer, but the focus stays where the user types.
  await expect(priceField(win)).not.toHaveValue('');
  await page.keyboard.type('2');
  await expect(lotField(win)).toBeFocused();
  await expect(lotField(win)).toHaveValue('42');
});

test('a price clicked in the book sets the price field, also the same price again after an edit', async ({ page }) => {
  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const price = await bestBid(win);
  const bidPrice = win.getByTestId('company-order-tab').getByTestId('book-row').first().locator('button.text-right.font-semibold').first();
  await bidPrice.click();
  await expect(priceField(win)).toHaveValue(price.toLocaleString('en-US'));
  await priceField(win).fill(String(price + 1000));
  await expect(priceField(win)).not.toHaveValue(price.toLocaleString('en-US'));
  await bidPrice.click();
  await expect(priceField(win)).toHaveValue(price.toLocaleString('en-US'));
});

test('the order confirmation turned off in the trading preferences is saved, read back after a reload, and the form then sends at once', async ({ page }) => {
  const settings = page.getByTestId('settings-dialog');
  const openPreferences = async () => {
    await page.getByTestId('side-bar').getByRole('button', { name: 'Settings' }).click();
    await expect(settings).toBeVisible();
    await settings.getByTestId('settings-menu').getByRole('button', { name: 'Trading Preferences' }).click();
    return settings.getByRole('checkbox', { name: 'Order Confirmation' });
  };
  let toggle = await openPreferences();
  await expect(toggle).toBeChecked();
  const saved = page.waitForRequest((r) => r.url().endsWith('/api/workspace/settings') && r.method() === 'PUT');
  await toggle.uncheck();
  expect((await saved).postDataJSON()).toMatchObject({ orderConfirm: false, cancelConfirm: true });
  await settings.getByRole('button', { name: 'Close' }).click();

  await page.reload();
  await expect(page.getByTestId('top-bar')).toBeVisible();
  // The trading session may come back by itself after a reload; only without it is the PIN asked for.
  const logout = page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' });
  if (!(await logout.waitFor({ timeout: 8_000 }).then(() => true, () => false))) await unlockTrading(page);
  toggle = await openPreferences();
  await expect(toggle).not.toBeChecked();
  await settings.getByRole('button', { name: 'Close' }).click();
  await expect(settings).toHaveCount(0);

  const win = await openOrderWindow(page, 'BUY', BUY_CODE);
  const price = await bestBid(win);
  await enter(win, 2, price);
  await form(win).getByTestId('order-send').click();
  await expect.poll(async () => (await account()).orders.map((o) => [o.code, o.type, o.status, o.price, o.qty])).toEqual([
    [BUY_CODE, 'BUY', 'OPEN', price, 2],
  ]);
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
});
