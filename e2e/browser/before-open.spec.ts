// Before the open sim has no trade of the day: the markets page's movers and the status bar's Top Value ticker say
// they have nothing, in the kit's empty state, and fill once the market trades.
import { expect, test } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim } from '../support/market';
import { startSim, type Sim } from '../support/sim';

let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

test('before the first trade the movers and the Top Value ticker say they have nothing, then fill once stocks trade', async ({ page, context }) => {
  sim = await startSim({ port: 0, startTime: '2026-12-16T08:30:00+07:00', extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await openSignedIn(page, sim);
  await page.setViewportSize({ width: 1600, height: 900 });

  const ticker = page.getByTestId('status-bar').getByTestId('top-value-ticker');
  await expect(ticker.getByTestId('ticker-empty')).toHaveText('No Data Found');
  await expect(ticker.getByTestId('ticker-item')).toHaveCount(0);

  await page.getByTestId('side-bar').getByRole('button', { name: 'Markets' }).click();
  const movers = page.getByTestId('markets-page').getByTestId('markets-movers-card');
  for (const tab of ['Top Gainers', 'Top Losers', 'Top Value', 'Top Volume', 'Top Freq']) {
    await movers.getByRole('tab', { name: tab }).click();
    await expect(movers.getByTestId('movers-empty'), tab).toHaveText('No Data Found');
    await expect(movers.getByTestId('mover-row')).toHaveCount(0);
  }

  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await sim.control('POST', '/market/step', { count: 20 });
  // Both follow the movers, read again every 10 s.
  await expect(movers.getByTestId('mover-row').first()).toBeVisible({ timeout: 25_000 });
  await expect(movers.getByTestId('movers-empty')).toHaveCount(0);
  await expect(ticker.getByTestId('ticker-item').first()).toBeVisible({ timeout: 25_000 });
  await expect(ticker.getByTestId('ticker-empty')).toHaveCount(0);
});
