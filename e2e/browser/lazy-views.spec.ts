import { expect, test, type Page, type Route } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim, startMarketSim, unlockTrading } from '../support/market';
import type { Sim } from '../support/sim';

// Pages, dialogs and tabs load their code on first use. While it is on its way the place shows the
// loading animation; a chunk that cannot be fetched shows the error view, whose "Try Again" fetches it again.
let sim: Sim;

test.beforeEach(async ({ context }) => {
  sim = await startMarketSim();
  await routeAllToSim(context, sim);
});

test.afterEach(async () => {
  await sim?.stop();
});

/** Fails the first request for the chunk, holds the second until `release`, then serves as usual. */
async function troubledChunk(page: Page, chunk: RegExp) {
  let requests = 0;
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route(chunk, async (route: Route) => {
    requests += 1;
    if (requests === 1) return route.abort('failed');
    if (requests === 2) await released;
    return route.continue();
  });
  return { release, requests: () => requests };
}

test('a sign-in page whose code fails to arrive shows the error view; "Try Again" shows the loading animation, then the form', async ({ page }) => {
  const chunk = await troubledChunk(page, /\/assets\/LoginPage-[^/]*\.js$/);
  await page.goto(sim.baseUrl + '/login');
  const lazy = page.getByTestId('lazy-view');
  await expect(lazy.getByText("It's looks like something went wrong")).toBeVisible();
  await lazy.getByRole('button', { name: 'Try Again' }).click();
  await expect(lazy.getByRole('img', { name: 'Loading' })).toBeVisible();
  chunk.release();
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
  await expect(lazy).toHaveCount(0);
  expect(chunk.requests()).toBe(2);
});

test('the company window is fetched when first opened: a failed fetch shows the error view inside the dialog, and "Try Again" opens it', async ({ page }) => {
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await openSignedIn(page, sim);
  await unlockTrading(page);
  const chunk = await troubledChunk(page, /\/assets\/CompanyWindow-[^/]*\.js$/);

  await page.keyboard.press('F2');
  const layer = page.locator('[data-modal-layer]');
  await expect(layer.getByText("It's looks like something went wrong")).toBeVisible();
  await layer.getByRole('button', { name: 'Try Again' }).click();
  await expect(layer.getByRole('img', { name: 'Loading' })).toBeVisible();
  chunk.release();
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  // Its order tab is a chunk of its own, loaded as the window opens on it.
  await expect(win.getByRole('tab', { name: 'Order', exact: true })).toHaveAttribute('aria-selected', 'true');
  await expect(win.getByTestId('company-order-tab')).toBeVisible();
  expect(chunk.requests()).toBe(2);

  // Closed and opened again, the window comes at once from the code already loaded.
  await page.keyboard.press('Escape');
  await expect(win).toHaveCount(0);
  await page.keyboard.press('F4');
  await expect(win).toBeVisible();
  expect(chunk.requests()).toBe(2);
});
