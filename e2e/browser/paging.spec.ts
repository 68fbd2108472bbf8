// Paged lists against sim: a page that fails is asked again, never skipped, and told once.
import { expect, test, type BrowserContext, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim, startMarketSim } from '../support/market';
import { DEFAULT_START_TIME, startSim, type Sim } from '../support/sim';

let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

/** Counts every toast that comes up with this text, also the ones already gone. */
async function countToasts(page: Page, text: string): Promise<() => Promise<number>> {
  await page.evaluate((t) => {
    const w = window as unknown as { __toasts: number };
    w.__toasts = 0;
    new MutationObserver((records) => {
      for (const r of records)
        for (const n of r.addedNodes) if (n instanceof HTMLElement && n.closest('[data-toast-stack]') && n.textContent?.includes(t)) w.__toasts += 1;
    }).observe(document.body, { childList: true, subtree: true });
  }, text);
  return () => page.evaluate(() => (window as unknown as { __toasts: number }).__toasts);
}

/** Scrolls the list to its end, or back to its top. */
const scrollList = (list: Locator, to: 'end' | 'top') =>
  list.evaluate((el, where) => {
    const box = [el, ...el.querySelectorAll<HTMLElement>('*')].find((e) => e.scrollHeight > e.clientHeight + 1) ?? el;
    box.scrollTo({ top: where === 'end' ? box.scrollHeight : 0 });
    box.dispatchEvent(new Event('scroll'));
  }, to);

async function start(page: Page, context: BrowserContext) {
  await page.clock.setFixedTime(new Date(DEFAULT_START_TIME));
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await openSignedIn(page, sim);
}

test('the news feed asks a failed page again from the same item, tells it once, and Try Again goes on', async ({ page, context }) => {
  await start(page, context);
  await page.getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').locator('[data-key="feed"]').click();
  const widget = page.getByTestId('news-element');
  const items = widget.getByTestId('news-item');
  await expect(items.first()).toBeVisible();
  const cursors: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/analytics/feed')) cursors.push(new URL(r.url()).searchParams.get('c') ?? '');
  });
  const toasts = await countToasts(page, 'Feed is down');
  await sim.force({ path: '/analytics/feed', status: 500, message: 'Feed is down', count: 2 });
  const list = widget.getByTestId('news-list');

  await scrollList(list, 'end');
  await expect(widget.getByTestId('page-retry')).toBeVisible();
  expect(cursors).toHaveLength(1);
  const after = cursors[0]!;
  expect(after).not.toBe('');
  // Back to the end: the same page again, still failing, and no second message.
  await scrollList(list, 'top');
  await scrollList(list, 'end');
  await expect.poll(() => cursors.length).toBe(2);
  await expect(widget.getByTestId('page-retry')).toBeVisible();
  expect(await toasts()).toBe(1);

  const held = await items.count();
  await widget.getByTestId('page-retry').getByRole('button', { name: 'Try Again' }).click();
  await expect(widget.getByTestId('page-retry')).toHaveCount(0);
  await expect.poll(() => cursors.length).toBeGreaterThanOrEqual(3);
  expect(cursors.slice(0, 3)).toEqual([after, after, after]);
  await scrollList(list, 'end');
  await expect.poll(() => items.count()).toBeGreaterThan(0);
  expect(await toasts()).toBe(1);
  expect(held).toBeGreaterThan(0);
});

test('the order queue asks a failed page again after the last row held, and its rows run on without a gap', async ({ page }) => {
  sim = await startMarketSim();
  await routeAllToSim(page.context(), sim);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await openSignedIn(page, sim);
  const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
  await search.click();
  await search.fill('BKNU');
  await page.locator('[data-stock-row="BKNU"]').first().click();
  const win = page.getByTestId('company-window');
  const best = win.getByTestId('company-market-tab').getByTestId('book-row').first();
  await expect(best.locator('button').nth(1)).not.toHaveText('');
  const price = Number((await best.locator('button').nth(2).innerText()).replace(/\D/g, ''));
  // A crowded best bid: more than two pages of single orders.
  const level = await sim.control('POST', '/market/level', { code: 'BKNU', side: 'bid', price, lot: 400, freq: 120 });
  expect(level.status, JSON.stringify(level.body)).toBe(200);
  const cursors: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/api/catalog/order-queue/BKNU?')) cursors.push(new URL(r.url()).searchParams.get('cursor') ?? '');
  });
  await best.locator('button').nth(1).click();
  const dialog = page.getByTestId('order-queue');
  const rows = dialog.getByTestId('queue-row');
  await expect(rows.first().locator('span').first()).toHaveText('1');
  await expect.poll(() => cursors).toEqual(['0']);

  await sim.force({ path: '/catalog/order-queue/BKNU', status: 500, message: 'Queue is down', count: 1 });
  const list = dialog.locator('.h-\\[50vh\\]').last();
  await scrollList(list, 'end');
  await expect(dialog.getByTestId('page-retry')).toBeVisible();
  const lastHeld = cursors[1]!;
  expect(lastHeld).not.toBe('0');
  // Back at the end: asked again from the same row (it used to ask nothing more).
  await scrollList(list, 'top');
  await scrollList(list, 'end');
  await expect.poll(() => cursors).toEqual(['0', lastHeld, lastHeld]);
  await expect(dialog.getByTestId('page-retry')).toHaveCount(0);
  await scrollList(list, 'end');
  // Numbers in the queue run on: no page left out.
  await expect(rows.last().locator('span').first()).not.toHaveText('50');
  const numbers = await rows.evaluateAll((els) => els.map((e) => Number(e.querySelector('span')?.textContent)));
  for (let i = 1; i < numbers.length; i++) expect(numbers[i]).toBe(numbers[i - 1]! + 1);
});
