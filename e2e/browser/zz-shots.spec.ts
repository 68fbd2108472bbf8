import { expect, test, type Page } from '@playwright/test';
import { MARKET_STATUS, routeAllToSim, signIn, startMarketSim } from '../support/market';
import type { Sim } from '../support/sim';

let sim: Sim;
test.afterEach(async () => sim?.stop());

async function setTheme(page: Page, name: string) {
  await page.getByTestId('side-bar').getByRole('button', { name: 'Settings' }).click().catch(async () => {
    await page.getByRole('button', { name: 'Settings' }).first().click();
  });
  const dialog = page.getByTestId('settings-dialog');
  await dialog.getByTestId('settings-menu').getByRole('button', { name: 'General' }).click();
  await dialog.getByRole('combobox', { name: 'Theme' }).selectOption(name);
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
}

for (const theme of ['light', 'dark']) {
  test(`shots ${theme}`, async ({ page }) => {
    test.setTimeout(240_000);
    sim = await startMarketSim();
    await routeAllToSim(page.context(), sim);
    await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
    await signIn(page, sim);
    await setTheme(page, theme);
    for (const size of [{ width: 1600, height: 900 }, { width: 1024, height: 720 }, { width: 1242, height: 700 }]) {
      await page.setViewportSize(size);
      const button = page.getByTestId('status-bar').getByTestId('ihsg-button');
      await expect(button).toHaveText(/\d/, { timeout: 15_000 });
      await sim.control('POST', '/force', { path: '/catalog/company/IHSG/price', method: 'GET', status: 500, message: 'Index price unavailable' });
      await button.click();
      const dialog = page.getByTestId('ihsg-dialog');
      await expect(dialog.getByTestId('ihsg-price-failed')).toBeVisible({ timeout: 15_000 });
      await expect(dialog.getByTestId('ihsg-prev')).toHaveText(/\d/, { timeout: 15_000 });
      await page.screenshot({ path: `/tmp/t31-shots/ihsg-${theme}-${size.width}.png` });
      await page.keyboard.press('Escape');
      await dialog.getByRole('button', { name: 'Close' }).click().catch(() => {});
      const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
      await search.click();
      await search.fill('BKNU-R');
      await page.locator('[data-stock-row="BKNU-R"]').first().click();
      const win = page.getByTestId('company-window');
      await win.getByRole('tablist').first().getByRole('tab', { name: 'Financials', exact: true }).click();
      await expect(win.getByTestId('statement-empty')).toBeVisible({ timeout: 15_000 });
      await page.screenshot({ path: `/tmp/t31-shots/fin-${theme}-${size.width}.png` });
      await win.getByRole('button', { name: 'Close', exact: true }).last().click();
    }
  });
}
