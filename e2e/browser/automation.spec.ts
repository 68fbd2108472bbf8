import { expect, test, type Locator, type Page } from '@playwright/test';
import { MARKET_STATUS, routeAllToSim, shownAmount, signIn, startMarketSim, unlockTrading } from '../support/market';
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
  await signIn(page, sim);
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
  const notices = page.getByTestId('status-bar').getByTestId('notification-strip').getByTestId('notification-item');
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
