import { expect, test, type Locator, type Page } from '../support/test';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { createServer, type ViteDevServer } from 'vite';
import { vantrelBuild } from '../../ui/vite.config';
import { MARKET_STATUS, openSignedIn, routeAllToSim, startMarketSim } from '../support/market';
import { DEMO_USERS, REPO_DIR, type Sim } from '../support/sim';

let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

const topBar = (page: Page) => page.getByTestId('top-bar');
const panel = (page: Page) => page.getByTestId('add-widget-panel');
const frames = (page: Page) => page.getByTestId('widget-frame');

async function openApp(page: Page): Promise<void> {
  sim = await startMarketSim();
  await routeAllToSim(page.context(), sim);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await openSignedIn(page, sim);
  await page.setViewportSize({ width: 1600, height: 900 });
  await topBar(page).getByTestId('workspace-picker-button').click();
  await page.getByTestId('blank-space-card').click();
  await expect(page.getByTestId('workspace-empty')).toBeVisible();
}

async function addWidget(page: Page, label: string): Promise<Locator> {
  const before = await frames(page).count();
  await topBar(page).getByTestId('add-widget-button').click();
  await panel(page).getByRole('button', { name: label, exact: true }).click();
  await expect(frames(page)).toHaveCount(before + 1);
  return frames(page).nth(before);
}


/** Drags a frame by the free space of its header strip. */
async function moveFrame(page: Page, frame: Locator, x: number, y: number): Promise<void> {
  const header = frame.getByTestId('widget-header');
  const box = (await header.boundingBox())!;
  const canvas = (await page.getByTestId('workspace-canvas').boundingBox())!;
  const grab = { x: box.x + box.width - 75, y: box.y + box.height / 2 };
  await page.mouse.move(grab.x, grab.y);
  await page.mouse.down();
  await page.mouse.move(canvas.x + x + box.width - 75, canvas.y + y + box.height / 2, { steps: 5 });
  await page.mouse.up();
}

test.describe('market widgets against sim', () => {
  test('movers: the value list in billions, a click without a channel opens the company', async ({ page }) => {
    await openApp(page);
    const movers = await addWidget(page, 'Movers');
    const list = movers.getByTestId('movers-list');
    await expect(list).toHaveAttribute('data-type', 'top-gainers');
    await expect(list.getByTestId('mover-row').first()).toBeVisible();
    await expect(list.getByTestId('price-box').first()).toBeVisible();
    await movers.getByRole('tab', { name: 'Top Value' }).click();
    await expect(list).toHaveAttribute('data-type', 'top-value');
    await expect(list.getByTestId('mover-figure').first()).toHaveText(/^\d[\d,]*(\.\d+)? [BMK]$/);
    const code = await list.getByTestId('mover-row').first().getAttribute('data-code');
    await list.getByTestId('mover-row').first().click();
    const win = page.getByTestId('company-window');
    await expect(win).toBeVisible();
    await expect(win.getByTestId('company-code')).toHaveText(code!);
  });

  test('movers on a channel send the clicked stock to a running trade there instead of opening it', async ({ page }) => {
    await openApp(page);
    const trades = await addWidget(page, 'Running Trade');
    const movers = await addWidget(page, 'Movers');
    await moveFrame(page, movers, 20, 20);
    for (const frame of [movers, trades]) {
      await frame.getByTestId('widget-group-button').click();
      await page.getByTestId('widget-group-popover').getByRole('button', { name: 'Group 2', exact: true }).click();
      await expect(frame.getByTestId('widget-group-button')).toHaveAttribute('data-channel', '2');
      await page.mouse.click(5, 880);
    }
    const row = movers.getByTestId('mover-row').first();
    const code = await row.getAttribute('data-code');
    await row.click();
    await expect(trades.getByTestId('running-trade-chip')).toHaveText([code!]);
    await expect(page.getByTestId('company-window')).toBeHidden();
  });

  test('sectors open their stocks; a special board pages; global quotes per tab', async ({ page }) => {
    await openApp(page);
    const sectors = await addWidget(page, 'Sectors');
    const energy = sectors.locator('[data-testid="sector-row"][data-code="IDXENERGY"]');
    await expect(energy).toContainText('Energy');
    // The row's live price attaches after its delay and shows the scaled value.
    await expect(energy.getByTestId('index-price')).toContainText(/\d,\d{3}\.\d{2}/);
    await energy.click();
    const dialog = page.getByTestId('board-stocks-dialog');
    await expect(dialog.getByRole('heading')).toHaveText('Energy (IDXENERGY)');
    await expect(dialog.locator('[data-testid="board-stock-row"][data-code="TMBR"]')).toBeVisible();
    await dialog.getByRole('button', { name: 'Close' }).click();
    await expect(dialog).toBeHidden();

    const boards = await addWidget(page, 'Special Boards');
    const requests: string[] = [];
    page.on('request', (r) => {
      if (r.url().includes('/catalog/company/special/')) requests.push(new URL(r.url()).search);
    });
    await boards.getByRole('button', { name: 'Day Trade', exact: true }).click();
    await expect(dialog.getByRole('heading')).toHaveText('Day Trade');
    await expect(dialog.getByTestId('board-stock-row').first()).toBeVisible();
    await expect(dialog.locator('[data-badge="day"]').first()).toBeVisible();
    await dialog.getByTestId('board-stock-row').last().scrollIntoViewIfNeeded();
    await page.waitForTimeout(300);
    expect(requests).toEqual(['?p=0&s=50']);
    await page.keyboard.press('Escape');

    const global = await addWidget(page, 'Global Market');
    const body = global.getByTestId('global-market');
    await expect(body.getByTestId('global-row').first()).toBeVisible();
    await global.getByRole('tab', { name: 'Currencies' }).click();
    await expect(body).toHaveAttribute('data-tab', 'currency');
    await expect(body.locator('[data-testid="global-row"][data-code="USDIDR"]')).toContainText(/\d{2},\d{3}\.\d{2}/);
  });
});

test('the status bar: the IHSG button opens its dialog, and a ticker item opens its company', async ({ page }) => {
  await openApp(page);
  const bar = page.getByTestId('status-bar');
  const button = bar.getByTestId('ihsg-button');
  await expect(button).toHaveText(/^IHSG:\s*\d,\d{3}\.\d{2}/, { timeout: 15_000 });
  await button.click();
  const dialog = page.getByTestId('ihsg-dialog');
  await expect(dialog.getByTestId('ihsg-value')).toHaveText(/^\d,\d{3}\.\d{2}$/, { timeout: 15_000 });
  await dialog.getByRole('button', { name: 'Close' }).click();
  await expect(dialog).toBeHidden();
  const item = bar.getByTestId('top-value-ticker').getByTestId('ticker-copy').first().getByTestId('ticker-item').nth(3);
  const code = /([A-Z]{4}):/.exec((await item.textContent())!)![1];
  const box = (await item.boundingBox())!;
  await page.mouse.move(box.x + 8, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.up();
  await expect(page.getByTestId('company-window').getByTestId('company-code')).toHaveText(code);
});

test('a failed index price shows in the IHSG dialog with "Try Again" beside the figures that loaded, and the retry brings it', async ({ page }) => {
  await openApp(page);
  const button = page.getByTestId('status-bar').getByTestId('ihsg-button');
  await expect(button).toHaveText(/^IHSG:\s*\d,\d{3}\.\d{2}/, { timeout: 15_000 });
  await sim.control('POST', '/force', { path: '/catalog/company/IHSG/price', method: 'GET', status: 500, message: 'Index price unavailable' });
  await button.click();
  const dialog = page.getByTestId('ihsg-dialog');
  const failed = dialog.getByTestId('ihsg-price-failed');
  await expect(failed).toBeVisible({ timeout: 15_000 });
  await expect(dialog.getByTestId('ihsg-loading')).toBeHidden();
  // The order book's figures still came and are not covered.
  await expect(dialog.getByTestId('ihsg-prev')).toHaveText(/^\d,\d{3}\.\d{2}$/, { timeout: 15_000 });
  await failed.getByRole('button', { name: 'Try Again' }).click();
  await expect(dialog.getByTestId('ihsg-value')).toHaveText(/^\d,\d{3}\.\d{2}$/, { timeout: 15_000 });
  await expect(failed).toBeHidden();
  await expect(dialog.getByTestId('ihsg-loading')).toBeHidden();
});

test.describe('the market strip', () => {
  let server: ViteDevServer;
  let baseUrl: string;

  test.beforeAll(async () => {
    server = await createServer({
      configFile: false,
      root: join(REPO_DIR, 'e2e', 'fixtures', 'market'),
      logLevel: 'warn',
      plugins: [vantrelBuild({ target: 'browser' }), svelte(), tailwindcss()],
      server: { host: '127.0.0.1', port: 0, strictPort: false, fs: { allow: [REPO_DIR] }, hmr: false },
      optimizeDeps: { noDiscovery: true, include: [] },
    });
    await server.listen();
    baseUrl = `http://127.0.0.1:${(server.httpServer!.address() as AddressInfo).port}/`;
  });

  test.afterAll(async () => {
    await server?.close();
  });

  async function openStrip(page: Page): Promise<void> {
    sim = await startMarketSim();
    await routeAllToSim(page.context(), sim);
    await page.setViewportSize({ width: 1600, height: 900 });
    const user = DEMO_USERS.user;
    await page.goto(`${baseUrl}?user=${user.username}&password=${encodeURIComponent(user.password)}`);
    await expect(page.getByTestId('signed-in')).toHaveText('yes', { timeout: 20_000 });
  }

  test('the ticker pauses all copies on hover and opens a company on click', async ({ page }) => {
    await openStrip(page);
    const ticker = page.getByTestId('top-value-ticker');
    const copies = ticker.getByTestId('ticker-copy');
    await expect(copies).toHaveCount(3);
    await expect(copies.first().getByTestId('ticker-item').first()).toHaveText(/^\s*[A-Z]{4}: [\d,.]+ [BMK] · [\d,]+ \([+-]?\d+\.\d{2}%\)$/);
    const states = () => copies.evaluateAll((els) => els.map((e) => getComputedStyle(e).animationPlayState));
    expect(await states()).toEqual(['running', 'running', 'running']);
    await expect(copies.first().getByTestId('ticker-item').first()).toContainText(/\S/);
    // Clear of the "Top Value" label over the strip's left end.
    const first = copies.first().getByTestId('ticker-item').nth(3);
    const offset = () => copies.first().evaluate((e) => new DOMMatrix(getComputedStyle(e).transform).m41);
    const hovered = () =>
      page.evaluate(
        () => /([A-Z]{4}):/.exec(document.querySelector('[data-testid="top-value-ticker"] [data-testid="ticker-item"]:hover')?.textContent ?? '')?.[1],
      );
    const opened = page.getByTestId('opened-companies');
    let under: string | undefined;
    // The strip never stands still, so the pointer goes to where the item is rather than waiting for it to settle;
    // near its left edge, since the item slides left under a still pointer. Paused, an item still shifts by a pixel
    // when a streamed value ahead of it changes width, so it never counts as settled for a click on it: the mouse
    // is pressed where it rests, on the item the browser has under it. On a loaded machine a step may catch the
    // strip still moving, so the whole goes again until a press opens a company.
    await expect(async () => {
      const box = (await first.boundingBox())!;
      await page.mouse.move(box.x + 8, box.y + box.height / 2);
      expect(await states()).toEqual(['paused', 'paused', 'paused']);
      const at = await offset();
      await page.waitForTimeout(300);
      expect((await offset()) - at).toBe(0);
      expect(await hovered()).toMatch(/^[A-Z]{4}$/);
      // The item the press lands on, read by the page as it happens: a value streamed in between may still shift
      // the neighbour under the pointer.
      await page.evaluate(() =>
        document.addEventListener(
          'pointerdown',
          (e) => {
            const item = (e.target as Element).closest('[data-testid="ticker-item"]');
            document.body.dataset.pressed = /([A-Z]{4}):/.exec(item?.textContent ?? '')?.[1] ?? '';
          },
          { once: true, capture: true },
        ),
      );
      await page.mouse.down();
      await page.mouse.up();
      under = await page.evaluate(() => document.body.dataset.pressed);
      expect(under).toMatch(/^[A-Z]{4}$/);
      await expect(opened).not.toHaveText('', { timeout: 2000 });
    }).toPass({ timeout: 30_000 });
    // The company opened is the one under the pointer, and only once.
    await expect(opened).toHaveText(under!);
    await page.mouse.move(10, 10);
    expect(await states()).toEqual(['running', 'running', 'running']);
  });

  test('the IHSG button and dialog: scaled value, board figures that add up, gainers and losers, foreign activity', async ({ page }) => {
    await openStrip(page);
    const button = page.getByTestId('ihsg-button');
    await expect(button).toHaveText(/^IHSG:\s*\d,\d{3}\.\d{2}\s*\d+\.\d{2} \([+-]?\d+\.\d{2}%\)$/);
    await button.click();
    const dialog = page.getByTestId('ihsg-dialog');
    // The dialog's code (with the chart library) is compiled by the dev server on its first request.
    await expect(dialog.getByTestId('ihsg-value')).toHaveText(/^\d,\d{3}\.\d{2}$/, { timeout: 30_000 });
    await expect(dialog.getByTestId('ihsg-loading')).toBeHidden();
    await expect(dialog.getByTestId('ihsg-market-state')).toHaveText('Market Closed');
    await expect(dialog.getByTestId('ihsg-prev')).toHaveText(/^\d,\d{3}\.\d{2}$/);
    const all = dialog.getByTestId('board-row-total');
    await expect(all.getByTestId('cell-Value')).toHaveText(/ [BT]$/);
    await expect(all.getByTestId('bar-Value')).toHaveAttribute('style', /width:\s*100%/);
    // Each board's bar is its share of the whole market, so the three boards fill it in every column.
    const width = async (board: string, field: string) =>
      Number(/width:\s*([\d.]+)%/.exec((await dialog.getByTestId(`board-row-${board}`).getByTestId(`bar-${field}`).getAttribute('style')) ?? '')?.[1]);
    for (const field of ['Value', 'Lot', 'Freq']) {
      const widths = [await width('rg', field), await width('ng', field), await width('tn', field)];
      for (const w of widths) expect(w, `${field}: ${widths}`).toBeGreaterThan(0);
      expect(widths[0]! + widths[1]! + widths[2]!, `${field}: ${widths}`).toBeCloseTo(100, 3);
    }
    await expect(dialog.getByTestId('ihsg-breadth')).toContainText(/Losers \d+ Stocks/);
    const fd = dialog.getByTestId('foreign-domestic-panel');
    await expect(fd.getByTestId('foreign-share').first()).toHaveText(/^\d+\.\d{2}%$/);
    await expect(fd.getByTestId('net-line')).toHaveCount(1);
    await fd.getByRole('tab', { name: 'All Market' }).click();
    await expect(fd.getByTestId('net-line')).toHaveCount(4);
    await dialog.getByRole('button', { name: 'Close' }).click();
    await expect(dialog).toBeHidden();
  });
});
