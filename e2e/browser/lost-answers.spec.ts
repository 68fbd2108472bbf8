// Answers that never come or cannot be read: an order the broker took whose answer is lost, a request held past
// its bound, a trade connection that is down while an order goes out, and a confirmation whose code fails to load.
import { expect, test, type Locator, type Page } from '../support/test';
import { connectionLight, MARKET_STATUS, openOrderWindow, openSignedIn, unlockTrading } from '../support/market';
import { DEMO_USERS, useRoutedSim } from '../support/sim';

// budi holds none of BKNU; the market moves only when stepped.
const CODE = 'BKNU';
const USER = DEMO_USERS.user;
const UNKNOWN = 'No answer came back: the outcome is unknown. Check what is shown before sending again.';
const STALE = 'Trade connection is down: orders may be out of date.';

const sim = useRoutedSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });

interface SimOrder {
  id: number;
  code: string;
  status: string;
  qty: number;
}
const orders = async () =>
  (await sim.control<{ orders: SimOrder[] }>('GET', `/portfolio/state?username=${USER.username}`)).body.data!.orders;

const form = (win: Locator) => win.getByTestId('order-form');
const field = (page: Page, win: Locator, caption: string) =>
  form(win).locator('label').filter({ has: page.getByText(caption, { exact: true }) }).locator('input');

/** Fills one lot at the best bid (it rests in the book) and presses the form's Buy. */
async function pressBuy(page: Page, win: Locator): Promise<void> {
  const bid = win.getByTestId('company-order-tab').getByTestId('book-row').first().locator('button.text-right.font-semibold').first();
  await expect(bid).not.toBeEmpty();
  await field(page, win, 'Price').fill(((await bid.textContent()) ?? '').replace(/[^\d]/g, ''));
  await field(page, win, 'Lot').fill('1');
  await field(page, win, 'Lot').press('Tab');
  await form(win).getByTestId('order-send').click();
}

async function start(page: Page): Promise<Locator> {
  await openSignedIn(page, sim, USER);
  await unlockTrading(page, USER);
  return openOrderWindow(page, CODE);
}

const rows = (win: Locator) => win.getByTestId('order-list').getByTestId('order-row').filter({ hasText: CODE });

for (const mode of ['empty', 'drop'] as const) {
  test(`an order the broker took whose answer is ${mode === 'empty' ? 'a 200 with an empty body' : 'cut off'} is told as unknown and shown in the list`, async ({ page }) => {
    const win = await start(page);
    await sim.control('POST', '/lose', { path: '/portfolio/order', method: 'POST', mode });
    await pressBuy(page, win);
    await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
    await expect(page.getByText(UNKNOWN)).toBeVisible();
    await expect(page.getByText('REQUEST_FAILED')).toHaveCount(0);
    await expect(page.getByText('Something went wrong')).toHaveCount(0);
    // The confirmation goes and the lots are cleared: nothing invites a second press of the same order.
    await expect(page.getByTestId('order-confirm')).toHaveCount(0);
    await expect(field(page, win, 'Lot')).toHaveValue('');
    await expect(rows(win)).toHaveCount(1);
    expect((await orders()).map((o) => [o.code, o.status])).toEqual([[CODE, 'OPEN']]);
  });
}

test('an order confirmation whose request passes the bound is released, told as unknown, and the order is shown', async ({ page }) => {
  await page.clock.install();
  const win = await start(page);
  // sim places the order at once and holds its answer back.
  await sim.delay({ path: '/portfolio/order', method: 'POST', ms: 20_000 });
  await pressBuy(page, win);
  const confirm = page.getByTestId('order-confirm');
  await confirm.getByTestId('confirm-send').click();
  await expect.poll(async () => (await orders()).length).toBe(1);
  await page.keyboard.press('Escape');
  await expect(confirm).toBeVisible();
  await page.clock.runFor(30_000);
  await expect(page.getByText(UNKNOWN)).toBeVisible();
  await expect(confirm).toHaveCount(0);
  await expect(rows(win)).toHaveCount(1);
});

test('a PIN dialog whose request passes the bound can be closed again, and says it failed', async ({ page }) => {
  await page.clock.install();
  await openSignedIn(page, sim, USER);
  await sim.delay({ path: '/identity/trade/login', method: 'POST', ms: 20_000 });
  await page.getByTestId('top-bar').getByRole('button', { name: 'Start Trading' }).click();
  const dialog = page.getByRole('dialog');
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await page.keyboard.type(USER.pin);
  await page.keyboard.press('Enter');
  await page.keyboard.press('Escape');
  await expect(dialog).toBeVisible();
  await page.clock.runFor(30_000);
  await expect(dialog.getByText('Something went wrong')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
});

test('while the trade connection is down the order surfaces say so, and an order accepted meanwhile is shown', async ({ page }) => {
  const win = await start(page);
  await expect(rows(win)).toHaveCount(0);
  await expect(page.getByText(STALE)).toHaveCount(0);
  await sim.control('POST', '/stream/refuse-keys', { on: true });
  await sim.control('POST', '/stream/drop', { endpoint: 'trade' });
  await expect(connectionLight(page, 'trade')).not.toHaveAttribute('data-state', 'open');
  await expect(win.getByTestId('order-list').getByText(STALE)).toBeVisible();
  await expect(form(win).getByText(STALE)).toBeVisible();
  await pressBuy(page, win);
  await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
  await expect(rows(win)).toHaveCount(1);
  await expect(connectionLight(page, 'trade')).not.toHaveAttribute('data-state', 'open');
  await sim.control('POST', '/stream/refuse-keys', { on: false });
  await expect(connectionLight(page, 'trade')).toHaveAttribute('data-state', 'open', { timeout: 20_000 });
  await expect(page.getByText(STALE)).toHaveCount(0);
});

test('a confirmation whose code fails to load leaves the form working once its card is closed', async ({ page }) => {
  const win = await start(page);
  await page.route('**/assets/OrderConfirmDialog-*.js', (route) => route.abort());
  await pressBuy(page, win);
  const card = page.getByTestId('lazy-view');
  await expect(card.getByRole('button', { name: 'Try Again' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(card).toHaveCount(0);
  await page.unroute('**/assets/OrderConfirmDialog-*.js');
  await form(win).getByTestId('order-send').click();
  await expect(page.getByTestId('order-confirm')).toBeVisible();
});

test('the company window stays while an order sent without a confirmation is on its way', async ({ page }) => {
  await openSignedIn(page, sim, USER);
  await unlockTrading(page, USER);
  const settings = page.getByTestId('settings-dialog');
  await page.getByTestId('side-bar').getByRole('button', { name: 'Settings' }).click();
  await settings.getByTestId('settings-menu').getByRole('button', { name: 'Trading Preferences' }).click();
  const saved = page.waitForRequest((r) => r.url().endsWith('/api/workspace/settings') && r.method() === 'PUT');
  await settings.getByRole('checkbox', { name: 'Order Confirmation' }).uncheck();
  await saved;
  await settings.getByRole('button', { name: 'Close' }).click();
  const win = await openOrderWindow(page, CODE);
  await sim.delay({ path: '/portfolio/order', method: 'POST', ms: 1500 });
  const answered = page.waitForResponse((r) => r.url().endsWith('/api/portfolio/order') && r.request().method() === 'POST');
  await pressBuy(page, win);
  await page.keyboard.press('Escape');
  await answered;
  await expect(rows(win)).toHaveCount(1);
  await expect(win).toBeVisible();
  // Once answered, Escape closes it as before.
  await page.keyboard.press('Escape');
  await expect(win).toHaveCount(0);
});
