import { expect, test } from '@playwright/test';
import { MARKET_STATUS, routeAllToSim, signIn } from '../support/market';
import { DEFAULT_START_TIME, startSim, type Sim } from '../support/sim';

let sim: Sim;
test.afterEach(async () => sim?.stop());

for (const size of [{ width: 1600, height: 900 }, { width: 1024, height: 720 }]) {
  test(`shots ${size.width}`, async ({ page, context }) => {
    test.setTimeout(120_000);
    await page.clock.setFixedTime(new Date(DEFAULT_START_TIME));
    sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
    await routeAllToSim(context, sim);
    await signIn(page, sim);
    await page.setViewportSize(size);
    await page.getByTestId('add-widget-button').click();
    await page.getByTestId('add-widget-panel').locator('[data-key="feed"]').click();
    const widget = page.getByTestId('news-element');
    await expect(widget.getByTestId('news-item').first()).toBeVisible();
    await sim.force({ path: '/analytics/feed', status: 500, message: 'Feed is down', count: 5 });
    await widget.getByTestId('news-list').evaluate((el) => {
      const box = [el, ...el.querySelectorAll<HTMLElement>('*')].find((e) => e.scrollHeight > e.clientHeight + 1) ?? el;
      box.scrollTo({ top: box.scrollHeight });
    });
    await expect(widget.getByTestId('page-retry')).toBeVisible();
    for (const theme of ['light', 'dark']) {
      await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), theme);
      await page.waitForTimeout(300);
      await widget.screenshot({ path: `/tmp/t28shots/news-${size.width}-${theme}.png` });
    }
    await page.getByTestId('add-widget-button').click();
    await page.getByTestId('add-widget-panel').getByRole('button', { name: 'Top Stocks', exact: true }).click();
    const dialog = page.getByTestId('top-stocks').locator('xpath=ancestor::*[contains(@class,"dai-card") or @role="dialog"][1]');
    await expect(page.getByTestId('top-stock-row').first()).toBeVisible();
    for (const theme of ['light', 'dark']) {
      await page.evaluate((t) => document.documentElement.setAttribute('data-theme', t), theme);
      await page.waitForTimeout(300);
      await page.screenshot({ path: `/tmp/t28shots/top-${size.width}-${theme}.png` });
    }
    await page.getByRole('tab', { name: 'Total' }).click();
    await page.screenshot({ path: `/tmp/t28shots/top-total-${size.width}.png` });
    void dialog;
  });
}
