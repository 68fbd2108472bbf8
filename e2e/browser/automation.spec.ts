import { expect, test, type Locator, type Page } from '../support/test';
import {
  companyPortfolioCard,
  MARKET_STATUS,
  openSignedIn,
  routeAllToSim,
  shownAmount,
  startMarketSim,
  unlockTrading,
} from '../support/market';
import { DEMO_USERS, type Sim } from '../support/sim';

// budi holds none of BKNU (bought here) and 60 lots of SGRA (a trailing stop on it here); the market moves
// only when the test trades a stock at a price through sim's control.
const BUY_CODE = 'BKNU';
const HELD_CODE = 'SGRA';
const USER = DEMO_USERS.user.username;

let sim: Sim;

test.beforeEach(async ({ context, page }) => {
  sim = await startMarketSim();
  await routeAllToSim(context, sim);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await openSignedIn(page, sim);
  await unlockTrading(page);
});

test.afterEach(async () => {
  await sim?.stop();
});

interface AutoRecord {
  id: string;
  code: string;
  status: string;
  orderId: number;
  stopPercentage?: number;
}
const automation = async () =>
  (await sim.control<Record<string, AutoRecord[]>>('GET', `/automation/state?username=${USER}`)).body.data!;

// The exchange's price steps (a price on a band's bound steps up with the next band's step).
const step = (price: number, up: boolean) => {
  for (const [bound, size] of [[200, 1], [500, 2], [2000, 5], [5000, 10]] as const) if (up ? price < bound : price <= bound) return size;
  return 25;
};
const ticks = (price: number, n: number) => {
  let p = price;
  for (let i = 0; i < Math.abs(n); i++) p += n > 0 ? step(p, true) : -step(p, false);
  return p;
};

async function openDialog(page: Page, code: string): Promise<Locator> {
  await page.getByTestId('top-bar').getByRole('button', { name: /Auto\s*Order/ }).click();
  const dialog = page.getByTestId('automated-order-modal');
  await expect(dialog).toBeVisible();
  await expect(dialog.getByRole('tab', { name: 'Conditional Order' })).toHaveAttribute('aria-selected', 'true');
  await expect(dialog.getByRole('tab', { name: 'Order Active' })).toHaveAttribute('aria-selected', 'true');
  await expect(dialog.getByRole('tab', { name: 'Take Profit' })).toHaveCount(0);
  const field = dialog.getByRole('textbox', { name: 'Stock code' });
  await field.fill(code);
  await field.press('Enter');
  await expect(dialog.getByTestId('stock-header-price')).toBeVisible();
  return dialog;
}

const form = (dialog: Locator) => dialog.getByTestId('automation-form');
const field = (dialog: Locator, caption: string) =>
  form(dialog).locator('label').filter({ has: dialog.page().getByText(caption, { exact: true }) }).locator('input');
const rows = (dialog: Locator) => dialog.getByTestId('automation-list').getByTestId('automation-row');

async function fill(dialog: Locator, caption: string, value: number): Promise<void> {
  await field(dialog, caption).fill(String(value));
  await field(dialog, caption).press('Tab');
}

/** The list loads when its tab changes: History and back shows the active list as it is now. */
async function reloadList(dialog: Locator, tab: 'Order Active' | 'Order History'): Promise<void> {
  const other = tab === 'Order Active' ? 'Order History' : 'Order Active';
  await dialog.getByRole('tab', { name: other }).click();
  await dialog.getByRole('tab', { name: tab }).click();
}

test('a conditional buy is set, triggered by the price, executed, and its order is listed', async ({ page }) => {
  const dialog = await openDialog(page, BUY_CODE);
  await expect(dialog.getByTestId('automation-empty')).toContainText('Your Active Order is Empty');
  // The start price begins at the stock's last price.
  await expect(field(dialog, 'Trigger Price Start')).not.toHaveValue('0');
  const price = shownAmount(await field(dialog, 'Trigger Price Start').inputValue());
  const trigger = ticks(price, 2);
  const custom = ticks(price, -3); // below the market: the order it places rests in the book

  await form(dialog).getByRole('combobox', { name: 'Trigger Condition' }).selectOption('Greater Than Equal (>=)');
  await fill(dialog, 'Trigger Price Start', trigger);
  await form(dialog).locator('label').filter({ hasText: 'Execute Price' }).locator('select').selectOption('Custom');
  await fill(dialog, 'Custom Sell Price', custom);
  await fill(dialog, 'Lot', 2);
  await form(dialog).getByTestId('automation-action').click();

  const confirm = page.getByTestId('automation-confirm');
  await expect(confirm).toContainText('Conditional Order Confirmation');
  await expect(confirm).toContainText('Estimate Buy');
  await expect(confirm).toContainText('Greater Than Equal (>=)');
  await page.keyboard.press('Enter');
  await expect(page.getByText('Conditional Order created successfully.')).toBeVisible();
  await expect(confirm).toHaveCount(0);
  await expect(rows(dialog)).toHaveCount(1);
  await expect(rows(dialog).first()).toContainText(BUY_CODE);
  await expect(rows(dialog).first()).toContainText('Active');
  await expect(field(dialog, 'Lot')).toHaveValue('0'); // back to the defaults

  // One tick short of the trigger, then on it.
  await sim.control('POST', '/market/price', { code: BUY_CODE, price: ticks(price, 1) });
  await reloadList(dialog, 'Order Active');
  await expect(rows(dialog).first()).toContainText('Active');
  await sim.control('POST', '/market/price', { code: BUY_CODE, price: trigger });
  await reloadList(dialog, 'Order Active');
  await expect(rows(dialog).first()).toContainText('Triggered');
  const [record] = (await automation()).conditionalOrder;
  expect(record.status).toBe('TRIGGERED');
  // The order it placed is announced on the status bar like any order.
  const notices = page.getByTestId('notification-strip').getByTestId('notification-item');
  await expect(notices.filter({ hasText: `OPEN • BUY • ${BUY_CODE}@${custom} • 2L` })).toBeVisible();

  await sim.control('POST', '/portfolio/match', { code: BUY_CODE, username: USER });
  await expect(notices.filter({ hasText: `MATCHED • BUY • ${BUY_CODE}@${custom} • 2L` })).toBeVisible();
  await reloadList(dialog, 'Order Active');
  await expect(dialog.getByTestId('automation-empty')).toBeVisible();
  await dialog.getByRole('tab', { name: 'Order History' }).click();
  await expect(rows(dialog).first()).toContainText('Executed');
  await expect(rows(dialog).first().getByRole('button', { name: 'More' })).toHaveCount(0);
  await expect(dialog.getByRole('button', { name: 'Withdraw All' })).toHaveCount(0);

  // The order it placed is in the company window's order list, matched.
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  await win.getByRole('textbox', { name: 'Stock code' }).fill(BUY_CODE);
  await page.keyboard.press('Enter');
  const order = win.getByTestId('order-list').getByTestId('order-row').first();
  await expect(order).toContainText(BUY_CODE);
  await expect(order.getByTestId('order-status')).toHaveText('MATCHED');
});

test('a trailing stop is amended, then withdrawn', async ({ page }) => {
  const dialog = await openDialog(page, HELD_CODE);
  await dialog.getByRole('tab', { name: 'Trailing Stop' }).click();
  await expect(form(dialog).getByTestId('automation-available')).toHaveText('60 Lot');
  await fill(dialog, 'Lot', 2);
  await fill(dialog, 'Stop Percentage', 5);
  const price = shownAmount(await field(dialog, 'Trigger Price').inputValue());
  await expect(form(dialog).getByTestId('automation-calculated')).toHaveText(String(Math.round((price - (price * 5) / 100) * 100) / 100));
  await form(dialog).getByTestId('automation-action').click();
  const confirm = page.getByTestId('automation-confirm');
  await expect(confirm).toContainText('Trailing Stop Confirmation');
  await expect(confirm).toContainText('5%');
  await confirm.getByRole('button', { name: 'Submit Order' }).click();
  await expect(page.getByText('Trailing Stop created successfully.')).toBeVisible();
  await expect(rows(dialog)).toHaveCount(1);

  await rows(dialog).first().getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Amend' }).click();
  const action = form(dialog).getByTestId('automation-action');
  await expect(action).toHaveText('Amend');
  await expect(action).toBeDisabled();
  await expect(field(dialog, 'Lot')).toHaveValue('2');
  await fill(dialog, 'Stop Percentage', 7);
  await expect(action).toBeEnabled();
  await expect(action).toHaveClass(/dai-btn-warning/);
  await action.click();
  await confirm.getByRole('button', { name: 'Amend Order' }).click();
  await expect(page.getByText('Trailing Stop amended successfully.')).toBeVisible();
  const [amended] = (await automation()).trailingStop;
  expect(amended.stopPercentage).toBe(7);
  expect(amended.status).toBe('ACTIVE');

  await rows(dialog).first().getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Withdraw' }).click();
  await expect(page.getByTestId('withdraw-automation-message')).toHaveText(`Are you sure want to withdraw this Trailing Stop (${HELD_CODE})?`);
  await expect(page.getByRole('button', { name: 'OK', exact: true })).toBeFocused();
  await page.getByRole('button', { name: 'OK', exact: true }).click();
  await expect(dialog.getByTestId('automation-empty')).toContainText('Your Active Order is Empty');
  await dialog.getByRole('tab', { name: 'Order History' }).click();
  await expect(rows(dialog).first()).toContainText('Withdrawn');
  expect((await automation()).trailingStop[0].status).toBe('WITHDRAWN');
});

interface SimHolding {
  code: string;
  total: number;
  available: number;
  avgPrice: number;
}
const holding = async (code: string) =>
  (await sim.control<{ positions: SimHolding[] }>('GET', `/portfolio/state?username=${USER}`)).body.data!.positions.find((p) => p.code === code)!;

// budi's own fees.
const BUY_FEE = 0.0015;
const SELL_FEE = 0.0025;
const rupiah = (n: number) => `${n < 0 ? '-' : ''}Rp ${Math.round(Math.abs(n)).toLocaleString('en-US')}`;

/** The held stock's row of the company window's portfolio card opens its detail; answers the detail. */
async function positionDetail(page: Page, code: string): Promise<Locator> {
  const card = await companyPortfolioCard(page, code);
  await card.locator(`[data-testid="position-row"][data-code="${code}"]`).click();
  const detail = page.getByRole('dialog').filter({ hasText: 'Portfolio Detail' });
  await expect(detail).toBeVisible();
  return detail;
}

test("a position's detail opens the stop loss for its stock; the form's figures and checks, then the order is set and triggered", async ({ page }) => {
  const held = await holding(HELD_CODE);
  const detail = await positionDetail(page, HELD_CODE);
  await detail.getByRole('button', { name: 'Set Take Profit/Stop Loss' }).click();
  const dialog = page.getByTestId('automated-order-modal');
  await expect(dialog).toBeVisible();
  await expect(dialog.getByRole('tab', { name: 'Stop Loss' })).toHaveAttribute('aria-selected', 'true');
  await expect(dialog.getByTestId('stock-header').first()).toHaveAttribute('data-code', HELD_CODE);
  await expect(dialog.getByTestId('stock-header-price')).toBeVisible();

  const lots = held.available / 100;
  await expect(form(dialog).getByTestId('automation-available')).toHaveText(`${lots} Lot`);
  const action = form(dialog).getByTestId('automation-action');
  await expect(action).toHaveText('Submit');
  await expect(action).toBeDisabled();
  // The trigger starts at the stock's last price.
  const last = shownAmount(await field(dialog, 'Trigger Price').inputValue());
  expect(last).toBeGreaterThan(0);
  for (const [button, share] of [['25%', 25], ['50%', 50], ['75%', 75], ['Max Lot', 100]] as const) {
    await form(dialog).getByRole('button', { name: button, exact: true }).click();
    await expect(field(dialog, 'Lot')).toHaveValue(String(Math.floor((lots * share) / 100)));
  }
  await fill(dialog, 'Lot', lots + 1);
  await expect(form(dialog).getByTestId('automation-shortfall')).toContainText('1 Lot');
  await expect(action).toBeDisabled();

  // Ten lots, an even trigger some ticks under the market: the loss against the average price, net of both fees.
  let trigger = ticks(last, -4);
  if (trigger % 2 !== 0) trigger = ticks(trigger, -1);
  await fill(dialog, 'Lot', 10);
  await fill(dialog, 'Trigger Price', trigger);
  await expect(form(dialog).getByTestId('automation-shortfall')).toHaveCount(0);
  const basis = held.avgPrice * 10 * 100 * (1 + BUY_FEE);
  const result = 10 * trigger * 100 * (1 - SELL_FEE) - basis;
  await expect(form(dialog).getByTestId('automation-estimate-row')).toHaveText(`${rupiah(result)} (${((result / basis) * 100).toFixed(2)}%)`);
  await expect(form(dialog).getByTestId('automation-cost')).toHaveText(rupiah(10 * trigger * 100 * (1 - SELL_FEE)));
  await expect(action).toBeEnabled();

  // A custom sell price is needed once chosen, and the cost follows it.
  await form(dialog).locator('label').filter({ hasText: 'Sell Price' }).locator('select').selectOption('Custom');
  await expect(action).toBeDisabled();
  const custom = ticks(trigger, -2);
  await fill(dialog, 'Custom Sell Price', custom);
  await expect(action).toBeEnabled();
  await expect(form(dialog).getByTestId('automation-cost')).toHaveText(rupiah(10 * custom * 100 * (1 - SELL_FEE)));

  await action.click();
  const confirm = page.getByTestId('automation-confirm');
  await expect(confirm).toContainText('Stop Loss Confirmation');
  const posted = page.waitForRequest((r) => r.url().endsWith('/api/automation/stoploss') && r.method() === 'POST');
  await confirm.getByRole('button', { name: 'Submit Order' }).click();
  const body = (await posted).postDataJSON();
  expect(body).toMatchObject({ id: '', code: HELD_CODE, triggerPrice: trigger, executeQty: 10, executePriceMode: 'CUSTOM', customExecutePrice: custom });
  expect(body.expireDate).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  await expect(page.getByText('Stop Loss created successfully.')).toBeVisible();
  await expect(rows(dialog)).toHaveCount(1);
  await expect(rows(dialog).first()).toContainText(HELD_CODE);
  await expect(rows(dialog).first()).toContainText('Custom');
  await expect(rows(dialog).first()).toContainText('Active');
  await expect(field(dialog, 'Lot')).toHaveValue('0');

  // One tick above the trigger leaves it; at the trigger it places the sale at the custom price.
  await sim.control('POST', '/market/price', { code: HELD_CODE, price: ticks(trigger, 1) });
  expect((await automation()).stoploss[0].status).toBe('ACTIVE');
  await sim.control('POST', '/market/price', { code: HELD_CODE, price: trigger });
  const [record] = (await automation()).stoploss;
  expect(record.status).not.toBe('ACTIVE');
  expect(record.orderId).toBeGreaterThan(0);
  const notices = page.getByTestId('notification-strip').getByTestId('notification-item');
  await expect(notices.filter({ hasText: `SELL • ${HELD_CODE}@${custom} • 10L` }).first()).toBeVisible();
});

test('"Withdraw All" asks first; a refusal keeps the dialog and the orders, the confirmed one withdraws every active stop loss', async ({ page }) => {
  const dialog = await openDialog(page, HELD_CODE);
  await dialog.getByRole('tab', { name: 'Stop Loss' }).click();
  await expect(dialog.getByRole('button', { name: 'Withdraw All' })).toHaveCount(0);
  const last = shownAmount(await field(dialog, 'Trigger Price').inputValue());
  for (const lot of [1, 2]) {
    await fill(dialog, 'Lot', lot);
    await fill(dialog, 'Trigger Price', ticks(last, -2 - lot));
    await form(dialog).getByTestId('automation-action').click();
    await page.getByTestId('automation-confirm').getByRole('button', { name: 'Submit Order' }).click();
    await expect(rows(dialog)).toHaveCount(lot);
  }

  await dialog.getByRole('button', { name: 'Withdraw All' }).click();
  await expect(page.getByTestId('withdraw-automation-message')).toHaveText('Are you sure want to withdraw all active Stop Loss?');
  const ok = page.getByRole('button', { name: 'OK', exact: true });
  await expect(ok).toBeFocused();
  await sim.force({ path: '/automation/stoploss/cancelAll', method: 'POST', status: 400, message: 'The desk is closed for withdrawals' });
  await ok.click();
  await expect(page.locator('[data-toast-stack="top"]').getByText('The desk is closed for withdrawals')).toBeVisible();
  await expect(page.getByTestId('withdraw-automation-message')).toBeVisible();
  expect((await automation()).stoploss.map((r) => r.status)).toEqual(['ACTIVE', 'ACTIVE']);

  const cancelled = page.waitForRequest((r) => r.url().endsWith('/api/automation/stoploss/cancelAll') && r.method() === 'POST');
  await ok.click();
  await cancelled;
  await expect(page.getByTestId('withdraw-automation-message')).toHaveCount(0);
  await expect(dialog.getByTestId('automation-empty')).toContainText('Your Active Order is Empty');
  await expect(dialog.getByRole('button', { name: 'Withdraw All' })).toHaveCount(0);
  expect((await automation()).stoploss.map((r) => r.status)).toEqual(['WITHDRAWN', 'WITHDRAWN']);
  await dialog.getByRole('tab', { name: 'Order History' }).click();
  await expect(rows(dialog)).toHaveCount(2);
  await expect(rows(dialog).filter({ hasText: 'Withdrawn' })).toHaveCount(2);
});

test('a held Enter confirms once at most: on a confirmation and on "Withdraw All", only a new press sends', async ({ page }) => {
  const dialog = await openDialog(page, HELD_CODE);
  await dialog.getByRole('tab', { name: 'Stop Loss' }).click();
  const sent: string[] = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && new URL(r.url()).pathname.startsWith('/api/automation/stoploss')) sent.push(new URL(r.url()).pathname);
  });
  const refusal = (message: string) => page.locator('[data-toast-stack="top"]').getByText(message, { exact: true });
  const holdEnter = async (repeats: number) => {
    for (let i = 0; i < repeats; i++) await page.keyboard.down('Enter');
  };

  // Enter on the form's button opens the confirmation; held down, its repeats reach the confirmation.
  await fill(dialog, 'Lot', 1);
  await fill(dialog, 'Trigger Price', ticks(shownAmount(await field(dialog, 'Trigger Price').inputValue()), -3));
  const confirm = page.getByTestId('automation-confirm');
  await form(dialog).getByTestId('automation-action').focus();
  await page.keyboard.down('Enter');
  await expect(confirm).toBeVisible();
  await holdEnter(4);
  await page.keyboard.up('Enter');
  await expect(confirm.getByRole('button', { name: 'Submit Order' })).toBeEnabled();
  expect((await automation()).stoploss ?? []).toEqual([]);
  // A new press held down: one request, refused; its repeats after the answer send no other.
  await sim.force({ path: '/automation/stoploss', method: 'POST', status: 400, message: 'The desk is closed' });
  await page.keyboard.down('Enter');
  await expect(refusal('The desk is closed')).toBeVisible();
  await holdEnter(4);
  await page.keyboard.up('Enter');
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await expect(confirm).toHaveCount(0);
  expect(sent).toEqual(['/api/automation/stoploss']);
  expect((await automation()).stoploss ?? []).toEqual([]);

  await form(dialog).getByTestId('automation-action').click();
  await confirm.getByRole('button', { name: 'Submit Order' }).click();
  await expect(rows(dialog)).toHaveCount(1);
  sent.length = 0;

  // "Withdraw All" opens its question with OK focused; the held Enter's repeats press nothing there.
  const withdrawAll = dialog.getByRole('button', { name: 'Withdraw All' });
  const message = page.getByTestId('withdraw-automation-message');
  await withdrawAll.focus();
  await page.keyboard.down('Enter');
  await expect(message).toBeVisible();
  await expect(page.getByRole('button', { name: 'OK', exact: true })).toBeFocused();
  await holdEnter(4);
  await page.keyboard.up('Enter');
  await expect(message).toBeVisible();
  expect((await automation()).stoploss.map((r) => r.status)).toEqual(['ACTIVE']);
  await sim.force({ path: '/automation/stoploss/cancelAll', method: 'POST', status: 400, message: 'The desk is closed for withdrawals' });
  await page.keyboard.down('Enter');
  await expect(refusal('The desk is closed for withdrawals')).toBeVisible();
  await holdEnter(4);
  await page.keyboard.up('Enter');
  await page.getByRole('dialog').filter({ has: message }).getByRole('button', { name: 'Cancel', exact: true }).click();
  await expect(message).toHaveCount(0);
  expect(sent).toEqual(['/api/automation/stoploss/cancelAll']);
  expect((await automation()).stoploss.map((r) => r.status)).toEqual(['ACTIVE']);
});

test('a dialog that sends stays until its answer: no second automated order, no withdrawn order left listed', async ({ page }) => {
  const dialog = await openDialog(page, HELD_CODE);
  await dialog.getByRole('tab', { name: 'Trailing Stop' }).click();
  await fill(dialog, 'Lot', 2);
  await fill(dialog, 'Stop Percentage', 5);
  await form(dialog).getByTestId('automation-action').click();
  const confirm = page.getByTestId('automation-confirm');
  await sim.delay({ ms: 2500, path: '/automation/trailingStop', method: 'POST' });
  await confirm.getByRole('button', { name: 'Submit Order' }).click();
  // While the request runs, neither its buttons nor Escape nor the backdrop close it.
  await expect(confirm.getByRole('button', { name: 'Cancel' })).toBeDisabled();
  await expect(confirm.getByRole('button', { name: 'Close' })).toBeDisabled();
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  await expect(confirm).toBeVisible();
  await expect(page.getByText('Trailing Stop created successfully.')).toBeVisible();
  await expect(confirm).toHaveCount(0);
  await sim.delay({ ms: 0, path: '/automation/trailingStop', method: 'POST' });
  // The form heard "sent": back to its defaults, and one order listed.
  await expect(field(dialog, 'Lot')).toHaveValue('0');
  await expect(rows(dialog)).toHaveCount(1);
  expect((await automation()).trailingStop).toHaveLength(1);

  await rows(dialog).first().getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Withdraw' }).click();
  await sim.delay({ ms: 2500, path: `/automation/trailingStop/${(await automation()).trailingStop[0].id}/cancel`, method: 'POST' });
  const ask = page.getByRole('dialog').filter({ has: page.getByTestId('withdraw-automation-message') });
  await ask.getByRole('button', { name: 'OK', exact: true }).click();
  await expect(ask.getByRole('button', { name: 'Cancel', exact: true })).toBeDisabled();
  await expect(ask.getByRole('button', { name: 'Close' })).toBeDisabled();
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('withdraw-automation-message')).toBeVisible();
  await expect(page.getByTestId('withdraw-automation-message')).toHaveCount(0, { timeout: 15_000 });
  await expect(dialog.getByTestId('automation-empty')).toContainText('Your Active Order is Empty');
});

test('an emptied expiry is refused with a message, and a custom price of 0 is no price', async ({ page }) => {
  const dialog = await openDialog(page, BUY_CODE);
  await form(dialog).locator('label').filter({ hasText: 'Execute Price' }).locator('select').selectOption('Custom');
  await fill(dialog, 'Lot', 1);
  const action = form(dialog).getByTestId('automation-action');
  await fill(dialog, 'Custom Sell Price', 0);
  await expect(action).toBeDisabled();
  await fill(dialog, 'Custom Sell Price', -5);
  await expect(field(dialog, 'Custom Sell Price')).toHaveValue('0');
  await expect(action).toBeDisabled();
  const start = shownAmount(await field(dialog, 'Trigger Price Start').inputValue());
  await fill(dialog, 'Custom Sell Price', ticks(start, -1));
  await expect(action).toBeEnabled();

  await form(dialog).getByLabel('Expire Date').fill('');
  await expect(form(dialog).getByTestId('automation-expiry-error')).toHaveText('Choose an expire date.');
  await expect(action).toBeDisabled();
});
