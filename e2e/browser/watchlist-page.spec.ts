// The watchlist page in the browser build against sim: its company, open list and panel states come back
// from local storage, and while it is shown the top bar's search chooses its company.
import { expect, test, type Page } from '../support/test';
import { routeAllToSim, signIn, unlockTrading } from '../support/market';
import { startSim, type Sim } from '../support/sim';

let sim: Sim;

test.beforeAll(async () => {
  sim = await startSim({ port: 0, extraArgs: ['--market-interval', '0'] });
});

test.afterAll(async () => {
  await sim?.stop();
});

test.beforeEach(async ({ context, page }) => {
  await sim.reset();
  await routeAllToSim(context, sim);
  await signIn(page, sim);
  await page.setViewportSize({ width: 1600, height: 900 });
});

const watchlistPage = (page: Page) => page.getByTestId('watchlist-page');
const sections = (page: Page) => watchlistPage(page).getByTestId('collapsible-section');
const stored = (page: Page, key: string) => page.evaluate((k) => localStorage.getItem(k), key);

async function searchTopBar(page: Page, text: string): Promise<void> {
  // The idle field opens the search on a click.
  const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
  await search.click();
  await search.fill(text);
}

test('a first visit shows ANTM on the first list with every panel open; the search and the sections are kept', async ({ page }) => {
  await page.getByTestId('side-bar').getByRole('button', { name: 'Watchlist' }).click();
  await expect(watchlistPage(page)).toBeVisible();
  await expect(page.getByText('404 Not Found')).toHaveCount(0);
  const header = watchlistPage(page).getByTestId('stock-header').first();
  await expect(header).toHaveAttribute('data-code', 'ANTM');
  const side = watchlistPage(page).getByTestId('watchlist-side-panel');
  await expect(side).toHaveAttribute('data-expanded', 'true');
  await expect(side.getByTestId('watchlist-selector')).toHaveText('Favorit');
  await expect(sections(page)).toHaveCount(4);
  expect(await sections(page).evaluateAll((els) => els.map((e) => [e.getAttribute('data-label'), e.getAttribute('data-open')]))).toEqual([
    ['Order Book', 'true'],
    ['Trade Book', 'true'],
    ['Runnig Trade', 'true'],
    ['Broker Summary', 'true'],
  ]);
  await expect(watchlistPage(page).getByTestId('watchlist-page-bottom')).toHaveAttribute('data-open', 'true');
  await expect(watchlistPage(page).getByTestId('watchlist-page-tab')).toHaveAttribute('data-tab', 'chart');

  // Closing a section is kept under its label's key.
  await sections(page).filter({ hasText: 'Trade Book' }).getByRole('button', { name: 'Trade Book' }).click();
  await expect(sections(page).nth(1)).toHaveAttribute('data-open', 'false');
  expect(await stored(page, 'chart-page-section-show-Trade Book')).toBe('false');

  // The typed code is upper-cased and becomes the page's; one that does not exist shows the header's message.
  await searchTopBar(page, 'bbca');
  await page.keyboard.press('Enter');
  await expect(watchlistPage(page)).toHaveAttribute('data-code', 'BBCA');
  expect(await stored(page, 'chart-page-code')).toBe('BBCA');
  await expect(watchlistPage(page).getByTestId('watchlist-page-tab-empty')).toHaveText(/not found/i);
  // The company window did not open: the page took the search.
  await expect(page.getByTestId('company-window')).toHaveCount(0);

  await page.reload();
  await page.getByTestId('side-bar').getByRole('button', { name: 'Watchlist' }).click();
  await expect(watchlistPage(page)).toHaveAttribute('data-code', 'BBCA');
  await expect(sections(page).nth(1)).toHaveAttribute('data-open', 'false');

  // A stock chosen in the search popup, then a row of the side panel.
  await searchTopBar(page, 'bknu');
  await page.locator('[data-stock-row="BKNU"]').first().click();
  await expect(header).toHaveAttribute('data-code', 'BKNU');
  await expect(watchlistPage(page).getByTestId('watchlist-page-tab-empty')).toHaveCount(0);
  const row = side.getByTestId('watchlist-row').nth(1);
  const code = await row.getAttribute('data-code');
  await row.click();
  await expect(header).toHaveAttribute('data-code', code!);
  expect(await stored(page, 'chart-page-code')).toBe(code);
});

test('Buy without a trading session opens the order panel with its login box and the PIN dialog; its tab brings the side panel back', async ({ page }) => {
  await page.getByTestId('side-bar').getByRole('button', { name: 'Watchlist' }).click();
  await expect(watchlistPage(page).getByTestId('stock-header').first()).toHaveAttribute('data-code', 'ANTM');
  await watchlistPage(page).getByTestId('watchlist-page-buy').click();
  const order = watchlistPage(page).getByTestId('watchlist-page-order');
  await expect(order).toBeVisible();
  await expect(order.getByText('Order Buy / Sell')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await expect(watchlistPage(page).getByTestId('watchlist-side-panel')).toHaveAttribute('data-expanded', 'false');
  await expect(watchlistPage(page).getByTestId('watchlist-page-buy')).toHaveCount(0);
  expect(await stored(page, 'chart-page-expand-fav')).toBe('false');
  await page.keyboard.press('Escape');
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toHaveCount(0);

  await order.getByTestId('expand-tab').click();
  await expect(order).toHaveCount(0);
  await expect(watchlistPage(page).getByTestId('watchlist-side-panel')).toHaveAttribute('data-expanded', 'true');

  // The bottom panel's toggle is kept too.
  await watchlistPage(page).getByTestId('watchlist-page-porto-toggle').click();
  await expect(watchlistPage(page).getByTestId('watchlist-page-bottom')).toHaveAttribute('data-open', 'false');
  expect(await stored(page, 'chart-page-expand-porto')).toBe('false');
});

test('a chosen Portfolio list is kept across reloads and shows once the trading session is back', async ({ page }) => {
  await page.getByTestId('side-bar').getByRole('button', { name: 'Watchlist' }).click();
  await expect(watchlistPage(page)).toBeVisible();
  const panel = page.getByTestId('watchlist-side-panel');
  await expect(panel).not.toHaveAttribute('data-fav-id', '');
  await page.evaluate(() => localStorage.setItem('chart-page-watchlist', 'portfolio'));
  for (let i = 0; i < 2; i++) {
    await page.reload();
    await page.getByTestId('side-bar').getByRole('button', { name: 'Watchlist' }).click();
    await expect(watchlistPage(page)).toBeVisible();
    await expect(panel.getByTestId('watchlist-selector-name')).toHaveText('My Favorites');
    await page.waitForTimeout(500);
    expect(await stored(page, 'chart-page-watchlist')).toBe('portfolio');
  }
  await unlockTrading(page);
  await expect(panel).toHaveAttribute('data-fav-id', 'portfolio');
  await expect(panel.getByTestId('watchlist-selector-name')).toHaveText('Portfolio');
  expect(await stored(page, 'chart-page-watchlist')).toBe('portfolio');
});
