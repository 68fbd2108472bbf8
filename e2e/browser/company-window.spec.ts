import { expect, test, type Locator, type Page } from '@playwright/test';
import { MARKET_STATUS, routeAllToSim, shownAmount, signIn, unlockTrading } from '../support/market';
import { DEMO_USERS, startSim, type Sim } from '../support/sim';

// budi holds none of BKNU and 60 lots of SGRA; the market moves only when stepped unless a test says otherwise.
const CODE = 'BKNU';
const OTHER = 'SGRA';
const USER = DEMO_USERS.user.username;

let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

async function start(page: Page, context: import('@playwright/test').BrowserContext, extraArgs: string[] = ['--market-interval', '0']) {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs });
  await routeAllToSim(context, sim);
  await signIn(page, sim);
}

/** The top bar's Buy (F2), then the code: the window opens on the order tab. */
async function openBuyWindow(page: Page, code: string): Promise<Locator> {
  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await win.getByRole('textbox', { name: 'Stock code' }).fill(code);
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(code);
  await expect(win.getByTestId('order-form')).toBeVisible();
  return win;
}

interface SimOrder {
  id: number;
  code: string;
  status: string;
  price: number;
  qty: number;
}
const orders = async () =>
  (await sim.control<{ orders: SimOrder[] }>('GET', `/portfolio/state?username=${USER}`)).body.data!.orders;

/** A buy resting on the best bid, sent through the form and its confirmation. */
async function restingBuy(page: Page, win: Locator, lots: number): Promise<number> {
  const row = win.getByTestId('company-order-tab').getByTestId('book-row').first();
  const bid = row.locator('button.text-right.font-semibold').first();
  await expect(bid).not.toBeEmpty();
  const price = shownAmount((await bid.textContent()) ?? '');
  const form = win.getByTestId('order-form');
  const field = (caption: string) => form.locator('label').filter({ has: page.getByText(caption, { exact: true }) }).locator('input');
  await field('Price').fill(String(price));
  await field('Lot').fill(String(lots));
  await field('Lot').press('Tab');
  await form.getByTestId('order-send').click();
  await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
  return price;
}

test("picking an order in the window's order list switches the window to its stock and amends it", async ({ page, context }) => {
  await start(page, context);
  await unlockTrading(page);
  const win = await openBuyWindow(page, CODE);
  const price = await restingBuy(page, win, 2);
  await expect.poll(async () => (await orders()).map((o) => [o.code, o.status])).toEqual([[CODE, 'OPEN']]);

  // The list under the form shows it with its open total; the window then goes to another stock.
  const list = win.getByTestId('order-list');
  const row = list.getByTestId('order-row').filter({ hasText: CODE });
  await expect(row).toHaveCount(1);
  await expect(row.getByTestId('order-status')).toHaveText('OPEN');
  await expect(list.getByTestId('open-buy')).not.toHaveText('-');
  await win.getByTestId('company-code').click();
  await win.getByRole('textbox', { name: 'Stock code' }).fill(OTHER);
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(OTHER);

  // Amend from the row's menu: the window shows the order's stock, and the form amends it and may cancel that.
  await row.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Amend Order' }).click();
  await expect(win.getByTestId('company-code')).toHaveText(CODE);
  const form = win.getByTestId('order-form');
  await expect(form.getByTestId('order-send')).toHaveText(/Amend Buy/);
  const lot = form.locator('label').filter({ has: page.getByText('Lot', { exact: true }) }).locator('input');
  await expect(lot).toHaveValue('2');
  await form.getByRole('button', { name: 'Cancel', exact: true }).click();
  await expect(form.getByTestId('order-send')).toHaveText(/^\s*Buy/);

  // Picked again and sent: the order is amended, and the window stays open since it was picked here.
  await row.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Amend Order' }).click();
  await expect(form.getByTestId('order-send')).toHaveText(/Amend Buy/);
  await lot.fill('3');
  await lot.press('Tab');
  await form.getByTestId('order-send').click();
  await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
  await expect.poll(async () => (await orders()).filter((o) => o.status === 'OPEN').map((o) => [o.code, o.qty, o.price])).toEqual([[CODE, 3, price]]);
  await expect(win).toBeVisible();
  await expect(form.getByTestId('order-send')).toHaveText(/^\s*Buy/);
});

test('ticked orders are withdrawn together after the confirmation', async ({ page, context }) => {
  await start(page, context);
  await unlockTrading(page);
  const win = await openBuyWindow(page, CODE);
  await restingBuy(page, win, 1);
  await restingBuy(page, win, 2);
  const list = win.getByTestId('order-list');
  await expect(list.getByTestId('order-row')).toHaveCount(2);
  const footer = list.getByTestId('order-list-footer');
  await expect(footer.getByRole('button', { name: 'Wd Sell' })).toBeDisabled();
  await expect(footer.getByRole('button', { name: 'Wd Buy' })).toBeEnabled();

  for (const box of await list.getByRole('checkbox').all()) await box.check();
  await expect(footer.getByRole('button', { name: 'Amend' })).toBeDisabled();
  await footer.getByRole('button', { name: 'Wd 2 orders' }).click();
  const confirm = page.getByTestId('cancel-order-confirm');
  await expect(confirm).toBeVisible();
  await expect(confirm.getByTestId('cancel-total-qty')).toHaveText('3 Lot');

  // A refusal keeps the confirmation with the server's message.
  await sim.force({ path: '/portfolio/order/batch/cancel-ids', method: 'PUT', status: 400, message: 'Market is closed for withdrawal' });
  await confirm.getByTestId('cancel-confirm').click();
  await expect(page.getByText('Market is closed for withdrawal')).toBeVisible();
  await expect(confirm).toBeVisible();

  await confirm.getByTestId('cancel-confirm').click();
  await expect(confirm).toHaveCount(0);
  await expect.poll(async () => (await orders()).map((o) => o.status)).toEqual(['WITHDRAWN', 'WITHDRAWN']);
  await expect(list.getByTestId('order-status')).toHaveText(['WITHDRAWN', 'WITHDRAWN']);
  await expect(footer.getByRole('button', { name: 'Wd All' })).toBeDisabled();
});
