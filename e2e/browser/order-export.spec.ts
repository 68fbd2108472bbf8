// The day's done orders saved as a file from an order widget's menu, as sim writes them.
import { expect, test, type Page } from '../support/test';
import { readFileSync } from 'node:fs';
import { MARKET_STATUS, openSignedIn, unlockTrading } from '../support/market';
import { DEFAULT_START_TIME, DEMO_USERS, useRoutedSim } from '../support/sim';
import { buyAtOffer } from '../support/trading';

const USER = DEMO_USERS.user;
// budi's account number, which names the file with sim's trading day.
const ACCOUNT = '1000231';
const DAY = DEFAULT_START_TIME.slice(0, 10).replaceAll('-', '');
const sim = useRoutedSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });

async function widgetMenu(page: Page, label: string) {
  const top = page.getByTestId('top-bar');
  await top.getByTestId('workspace-picker-button').click();
  await page.getByTestId('blank-space-card').click();
  await top.getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').getByRole('button', { name: label, exact: true }).click();
  const frame = page.getByTestId('widget-frame').first();
  await frame.getByTestId('widget-header').getByRole('button', { name: 'More' }).click();
  return page.getByRole('menu');
}

test('"Export Order Done" saves the CSV of the day\'s executions under the name the server gives', async ({ page }) => {
  const price = await buyAtOffer(sim, 'BKNU', 2, USER);
  await openSignedIn(page, sim, USER);
  await page.setViewportSize({ width: 1600, height: 900 });
  await unlockTrading(page, USER);
  const menu = await widgetMenu(page, 'Order Activity');
  await expect(menu.getByRole('menuitem')).toHaveText(['Cash Deposit', 'Cash Withdrawal', 'Export Order Done']);
  const [download] = await Promise.all([page.waitForEvent('download'), menu.getByRole('menuitem', { name: 'Export Order Done' }).click()]);
  expect(download.suggestedFilename()).toBe(`order-done-${ACCOUNT}-${DAY}.csv`);
  const lines = readFileSync(await download.path(), 'utf8').split('\r\n').filter(Boolean);
  expect(lines[0]).toBe('Order ID,Time,Type,Code,Lot,Price,Amount,Fee,Total');
  const fills = lines.slice(1).map((l) => l.split(','));
  expect(fills.length).toBeGreaterThan(0);
  for (const f of fills) expect([f[2], f[3]]).toEqual(['BUY', 'BKNU']);
  expect(fills.reduce((sum, f) => sum + Number(f[4]), 0)).toBe(2);
  for (const f of fills) expect(Number(f[5])).toBeLessThanOrEqual(price);
  await expect(page.locator('[data-toast-stack]').getByText(/failed/i)).toHaveCount(0);
});

test('a refused export shows the reason and saves nothing; without a trading session the PIN comes first', async ({ page }) => {
  await openSignedIn(page, sim, USER);
  await page.setViewportSize({ width: 1600, height: 900 });
  let downloads = 0;
  page.on('download', () => (downloads += 1));
  const menu = await widgetMenu(page, 'Portfolio');
  await menu.getByRole('menuitem', { name: 'Export Order Done' }).click();
  // Dismissing the PIN dialog does nothing.
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toHaveCount(0);

  await unlockTrading(page, USER);
  await sim.force({ path: '/portfolio/order/done/export', method: 'POST', status: 500, message: 'Export is not ready' });
  await page.getByTestId('widget-frame').first().getByTestId('widget-header').getByRole('button', { name: 'More' }).click();
  await page.getByRole('menu').getByRole('menuitem', { name: 'Export Order Done' }).click();
  await expect(page.getByText('Export is not ready')).toBeVisible();
  expect(downloads).toBe(0);
});
