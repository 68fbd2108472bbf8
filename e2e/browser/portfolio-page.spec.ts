import { expect, test, type BrowserContext, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, routeAllToSim, shownAmount, signIn, unlockTrading } from '../support/market';
import { DEMO_USERS, startSim, type Sim } from '../support/sim';

// budi holds three stocks and 100,000,000 in cash in the seed, and has a generated past of trades; the
// market moves only when stepped.
const USER = DEMO_USERS.user.username;
const CODE = 'BKNU';
const MASKED = 'masked-amount-gradient';
let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

async function start(page: Page, context: BrowserContext, width = 1366) {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await signIn(page, sim);
  await page.setViewportSize({ width, height: 860 });
  await unlockTrading(page);
}

async function openPage(page: Page): Promise<Locator> {
  await page.getByTestId('side-bar').getByRole('button', { name: 'Portfolio' }).click();
  const view = page.getByTestId('portfolio-page');
  await expect(view).toBeVisible();
  return view;
}

const drawer = (view: Locator, side: 'left' | 'right') => view.locator(`[data-testid="side-drawer"][data-side="${side}"]`);
const item = (view: Locator, label: string) => view.locator(`[data-testid="summary-item"][data-label="${label}"]`).getByTestId('summary-value');

test('the portfolio page: account figures, masking, the table layout by drawer and the drawers kept over a reload', async ({ page, context }) => {
  await start(page, context);
  const view = await openPage(page);
  const state = (await sim.control<{ balance: { cash: number }; positions: unknown[] }>('GET', `/portfolio/state?username=${USER}`)).body.data!;

  await expect(view.getByTestId('rdn-balance')).toHaveText(state.balance.cash.toLocaleString('en-US'));
  await expect(item(view, 'Cash Balance')).toHaveText(state.balance.cash.toLocaleString('en-US'));
  // Nothing to settle yet: both outstanding figures are 0 and read "-".
  await expect(item(view, 'Total Outstanding (T+1)')).toHaveText('-');
  await expect(item(view, 'Total Outstanding (T+2)')).toHaveText('-');
  await expect(view.getByTestId('position-row')).toHaveCount(state.positions.length);
  // Equity is the cash and the shares' market value.
  const market = shownAmount((await item(view, 'Total Shares Market Value').textContent()) ?? '');
  expect(market).toBeGreaterThan(0);
  await expect(item(view, 'Total Equity')).toHaveText((market + state.balance.cash).toLocaleString('en-US'));

  // Amounts masked and shown again; the percentage never is.
  const hide = view.getByTestId('hide-amount');
  await hide.click();
  await expect(view.getByTestId('rdn-balance')).toHaveClass(new RegExp(MASKED));
  await expect(item(view, 'Max Limit')).toHaveClass(new RegExp(MASKED));
  await expect(view.getByTestId('unrealized-percent')).not.toHaveClass(new RegExp(MASKED));
  await hide.click();
  await expect(view.getByTestId('rdn-balance')).not.toHaveClass(new RegExp(MASKED));

  // At 1366 px: compact with both drawers open, one column per figure once the orders drawer folds;
  // folding only the summary keeps it compact.
  await expect(view).toHaveAttribute('data-split', 'false');
  await drawer(view, 'left').getByTestId('side-drawer-fold').click();
  await expect(drawer(view, 'left')).toHaveAttribute('data-open', 'false');
  await expect(view).toHaveAttribute('data-split', 'false');
  await drawer(view, 'right').getByTestId('side-drawer-fold').click();
  await expect(view).toHaveAttribute('data-split', 'true');
  await expect(view.getByTestId('positions-header')).toHaveCount(7);

  await page.reload();
  await expect(page.getByTestId('main-layout')).toBeVisible();
  const again = await openPage(page);
  await expect(drawer(again, 'left')).toHaveAttribute('data-open', 'false');
  await expect(drawer(again, 'right')).toHaveAttribute('data-open', 'false');
  await drawer(again, 'left').click();
  await drawer(again, 'right').click();
  await expect(drawer(again, 'left')).toHaveAttribute('data-open', 'true');
  await expect(drawer(again, 'right')).toHaveAttribute('data-open', 'true');
});

test('the help dialog lists the financial terms; the cash buttons open the cash dialog on their tab', async ({ page, context }) => {
  await start(page, context);
  const view = await openPage(page);
  for (const button of ['Withdrawal', 'Deposit']) {
    await view.getByRole('button', { name: button, exact: true }).click();
    const modal = page.getByTestId('cash-modal');
    await expect(modal).toBeVisible();
    await expect(modal.getByRole('tab', { name: button, selected: true })).toHaveCount(1);
    await page.keyboard.press('Escape');
    await expect(modal).toHaveCount(0);
  }
  await view.getByTestId('financial-terms-button').click();
  const dialog = page.getByRole('dialog').filter({ hasText: 'Financial Terms Overview' });
  await expect(dialog.locator('dt')).toHaveCount(10);
  await expect(dialog.locator('dt').first()).toHaveText('RDN Balance');
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
});

test('realized gain and loss page by month, a month folds, and the ledger loads its range', async ({ page, context }) => {
  await start(page, context, 1600);
  const asked: URL[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/api/analytics/transaction/')) asked.push(new URL(r.url()));
  });
  const view = await openPage(page);
  const orders = drawer(view, 'right');
  await orders.getByRole('tab', { name: 'History' }).click();
  const history = orders.getByTestId('history-panel');
  await expect(history).toHaveAttribute('data-tab', 'realized');
  const list = history.getByTestId('realized-list');
  await expect(list.getByTestId('realized-group').first()).toBeVisible();
  await expect(history.getByTestId('realized-total')).toHaveText(/^[+-]?Rp [\d,]+\.\d\d$/);
  const pages = () => asked.filter((u) => u.pathname.endsWith('/profit'));
  expect(pages()[0]!.searchParams.get('s')).toBe('50');
  expect(pages()[0]!.searchParams.has('c')).toBe(false);

  // Scrolling to the end loads the page after the last row shown.
  await list.hover();
  await page.mouse.wheel(0, 40_000);
  await expect.poll(() => pages().length).toBe(2);
  expect(pages()[1]!.searchParams.get('c')).toMatch(/^\d{4}-\d\d-\d\dT/);

  // The first month folds to its row and opens again with the same rows.
  await page.mouse.wheel(0, -80_000);
  const first = list.getByTestId('realized-group').first();
  await expect(list.getByTestId('realized-row').first()).toBeInViewport();
  const month = (await first.getAttribute('data-group'))!;
  const inMonth = list.locator(`[data-testid="realized-row"][data-group="${month}"]`);
  const rowsBefore = await inMonth.allTextContents();
  expect(rowsBefore.length).toBeGreaterThan(0);
  await first.click();
  await expect(inMonth).toHaveCount(0);
  await expect(list.getByTestId('realized-group').nth(1)).not.toHaveAttribute('data-group', month);
  await first.click();
  await expect.poll(() => inMonth.allTextContents()).toEqual(rowsBefore);

  // A period: the list and the total start over with it.
  await history.getByTestId('realized-period').selectOption('ytd');
  await expect.poll(() => pages().at(-1)!.searchParams.get('timeType')).toBe('ytd');
  expect(pages().at(-1)!.searchParams.has('c')).toBe(false);

  // "All": the year so far at once, and "Show" loads again with the same dates.
  await history.getByRole('tab', { name: 'All' }).click();
  const ledger = history.getByTestId('cash-ledger');
  await expect(ledger.getByTestId('ledger-item').first()).toBeVisible();
  const ledgers = () => asked.filter((u) => u.pathname.endsWith('/trx-history'));
  expect(ledgers()).toHaveLength(1);
  expect(ledgers()[0]!.searchParams.get('start')).toBe('2026-01-01');
  // Notes keep their line breaks as text.
  await expect(ledger.getByTestId('ledger-notes').filter({ hasText: 'Fee' }).first()).toHaveText(/lot @ [\d,]+\nFee/);
  await history.getByTestId('ledger-show').click();
  await expect(ledger).toHaveAttribute('data-loading', 'false');
  await history.getByTestId('ledger-show').click();
  await expect.poll(() => ledgers().length).toBe(3);
  expect(new Set(ledgers().map((u) => u.search)).size).toBe(1);
});

test("the done orders follow today's matches, and the realized choice asks for sells", async ({ page, context }) => {
  await start(page, context, 1600);
  const asked: URL[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/api/portfolio/order/done')) asked.push(new URL(r.url()));
  });
  const view = await openPage(page);
  const done = view.getByTestId('done-orders');
  await expect(done).toHaveAttribute('data-loading', 'false');
  await expect(done.getByTestId('done-row')).toHaveCount(0);
  expect(asked).toHaveLength(1);

  // A buy resting on the best bid, matched by the sandbox: one reload brings it in.
  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  await win.getByRole('textbox', { name: 'Stock code' }).fill(CODE);
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(CODE);
  const bid = win.getByTestId('company-order-tab').getByTestId('book-row').first().locator('button.text-right.font-semibold').first();
  await expect(bid).not.toBeEmpty();
  const price = shownAmount((await bid.textContent()) ?? '');
  const form = win.getByTestId('order-form');
  const field = (caption: string) => form.locator('label').filter({ has: page.getByText(caption, { exact: true }) }).locator('input');
  await field('Price').fill(String(price));
  await field('Lot').fill('2');
  await field('Lot').press('Tab');
  await form.getByTestId('order-send').click();
  await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
  await page.keyboard.press('Escape');
  await sim.control('POST', '/portfolio/match', { username: USER, code: CODE });

  await expect(done.getByTestId('done-row')).toHaveCount(1);
  await expect(done.getByTestId('done-row').first()).toContainText(`Buy ${CODE}`);
  expect(asked).toHaveLength(2);
  await expect(done).toContainText((2 * 100 * price).toLocaleString('en-US'));

  await done.getByTestId('done-mode').selectOption('realized');
  await expect.poll(() => asked.at(-1)!.searchParams.get('type')).toBe('SELL');
  await expect(done).toContainText('P/L');
  await expect(done).toContainText('Sell Price');
  await expect(done.getByTestId('done-row')).toHaveCount(0);

  // The day's buy is in the ledger of today.
  const orders = drawer(view, 'right');
  await orders.getByRole('tab', { name: 'History' }).click();
  await orders.getByTestId('history-panel').getByRole('tab', { name: 'All' }).click();
  const today = orders.getByTestId('ledger-item').filter({ hasText: 'Dec 16, 2026' });
  await expect(today.getByTestId('ledger-notes').filter({ hasText: `Beli ${CODE} 2 lot` })).toHaveCount(1);
});
