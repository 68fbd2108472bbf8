import { expect, test, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, openOrderWindow, openSignedIn, routeAllToSim, shownAmount, unlockTrading } from '../support/market';
import { DEMO_USERS, startSim, type Sim } from '../support/sim';
import { expectFrameContained } from '../support/frames';
import { apiToken } from '../support/workspaces';

// budi holds none of BKNU and 60 lots of SGRA; the market moves only when stepped unless a test says otherwise.
const CODE = 'BKNU';
const OTHER = 'SGRA';
const USER = DEMO_USERS.user.username;

let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

/** A tab of the window's own bar (the trade-book panel has tabs of its own). */
const windowTab = (win: Locator, name: string) => win.getByRole('tablist').first().getByRole('tab', { name, exact: true });

async function start(page: Page, context: import('@playwright/test').BrowserContext, extraArgs: string[] = ['--market-interval', '0']) {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs });
  await routeAllToSim(context, sim);
  await openSignedIn(page, sim);
}

interface SimOrder {
  id: number;
  code: string;
  status: string;
  price: number;
  qty: number;
}
const orders = async () =>
  (await sim.control<{ orders: SimOrder[] }>('GET', `/portfolio/state?username=${USER}`)).body.data!.orders;

/** A buy resting on the best bid, sent through the form and its confirmation. */
async function restingBuy(page: Page, win: Locator, lots: number): Promise<number> {
  const row = win.getByTestId('company-order-tab').getByTestId('book-row').first();
  const bid = row.locator('button.text-right.font-semibold').first();
  await expect(bid).not.toBeEmpty();
  const price = shownAmount((await bid.textContent()) ?? '');
  const form = win.getByTestId('order-form');
  const field = (caption: string) => form.locator('label').filter({ has: page.getByText(caption, { exact: true }) }).locator('input');
  await field('Price').fill(String(price));
  await field('Lot').fill(String(lots));
  await field('Lot').press('Tab');
  await form.getByTestId('order-send').click();
  await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
  await expect(page.getByTestId('order-confirm')).toHaveCount(0);
  return price;
}

test("picking an order in the window's order list switches the window to its stock and amends it", async ({ page, context }) => {
  await start(page, context);
  await unlockTrading(page);
  const win = await openOrderWindow(page, CODE);
  const price = await restingBuy(page, win, 2);
  await expect.poll(async () => (await orders()).map((o) => [o.code, o.status])).toEqual([[CODE, 'OPEN']]);

  // The list under the form shows it with its open total; the window then goes to another stock.
  const list = win.getByTestId('order-list');
  const row = list.getByTestId('order-row').filter({ hasText: CODE });
  await expect(row).toHaveCount(1);
  await expect(row.getByTestId('order-status')).toHaveText('OPEN');
  await expect(list.getByTestId('open-buy')).not.toHaveText('-');
  await win.getByTestId('company-code').click();
  await win.getByRole('textbox', { name: 'Stock code' }).fill(OTHER);
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(OTHER);

  // Amend from the row's menu: the window shows the order's stock, and the form amends it and may cancel that.
  await row.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Amend Order' }).click();
  await expect(win.getByTestId('company-code')).toHaveText(CODE);
  const form = win.getByTestId('order-form');
  await expect(form.getByTestId('order-send')).toHaveText(/Amend Buy/);
  const lot = form.locator('label').filter({ has: page.getByText('Lot', { exact: true }) }).locator('input');
  await expect(lot).toHaveValue('2');
  await form.getByRole('button', { name: 'Cancel', exact: true }).click();
  await expect(form.getByTestId('order-send')).toHaveText(/^\s*Buy/);

  // Picked again and sent: the order is amended, and the window stays open since it was picked here.
  await row.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Amend Order' }).click();
  await expect(form.getByTestId('order-send')).toHaveText(/Amend Buy/);
  await expect(lot).toHaveValue('2');
  await lot.fill('3');
  await lot.press('Tab');
  await form.getByTestId('order-send').click();
  await page.getByTestId('order-confirm').getByTestId('confirm-send').click();
  await expect.poll(async () => (await orders()).filter((o) => o.status === 'OPEN').map((o) => [o.code, o.qty, o.price])).toEqual([[CODE, 3, price]]);
  await expect(win).toBeVisible();
  await expect(form.getByTestId('order-send')).toHaveText(/^\s*Buy/);
});

test('amending a partly matched order shows and sends what stays in the market', async ({ page, context }) => {
  await start(page, context);
  await unlockTrading(page);
  const win = await openOrderWindow(page, CODE);
  const price = await restingBuy(page, win, 3);
  await expect.poll(async () => (await orders()).map((o) => [o.status, o.qty])).toEqual([['OPEN', 3]]);
  await sim.control('POST', '/portfolio/match', { username: USER, code: CODE, lots: 1 });
  const row = win.getByTestId('order-list').getByTestId('order-row').filter({ hasText: CODE });
  // The lots left are drawn in bold once some are matched.
  await expect(row.locator('.text-secondary')).toHaveText('2');

  await row.getByRole('button', { name: 'More' }).click();
  await page.getByRole('menuitem', { name: 'Amend Order' }).click();
  const form = win.getByTestId('order-form');
  await expect(form.getByTestId('order-send')).toHaveText(/Amend Buy/);
  const field = (caption: string) => form.locator('label').filter({ has: page.getByText(caption, { exact: true }) }).locator('input');
  // One lot is matched: two stay in the market, and the total is theirs.
  await expect(field('Lot')).toHaveValue('2');
  await expect(form.getByTestId('amend-matched')).toHaveText('Matched: 1 Lot');
  const tenth = price - (price > 2000 ? 10 : price > 500 ? 5 : price > 200 ? 2 : 1);
  await field('Price').fill(String(tenth));
  await field('Price').press('Tab');
  await form.getByTestId('order-send').click();
  const confirm = page.getByTestId('order-confirm');
  await expect(confirm).toContainText('2 Lot');
  await expect(confirm).toContainText((2 * tenth * 100).toLocaleString('en-US'));
  await confirm.getByTestId('confirm-send').click();
  await expect.poll(async () => (await orders()).filter((o) => o.status === 'OPEN').map((o) => [o.qty, o.price])).toEqual([[2, tenth]]);
});

test('ticked orders are withdrawn together after the confirmation', async ({ page, context }) => {
  await start(page, context);
  await unlockTrading(page);
  const win = await openOrderWindow(page, CODE);
  await restingBuy(page, win, 1);
  await restingBuy(page, win, 2);
  const list = win.getByTestId('order-list');
  await expect(list.getByTestId('order-row')).toHaveCount(2);
  const footer = list.getByTestId('order-list-footer');
  await expect(footer.getByRole('button', { name: 'Wd Sell' })).toBeDisabled();
  await expect(footer.getByRole('button', { name: 'Wd Buy' })).toBeEnabled();

  for (const box of await list.getByRole('checkbox').all()) await box.check();
  await expect(footer.getByRole('button', { name: 'Amend' })).toBeDisabled();
  await footer.getByRole('button', { name: 'Wd 2 orders' }).click();
  const confirm = page.getByTestId('cancel-order-confirm');
  await expect(confirm).toBeVisible();
  await expect(confirm.getByTestId('cancel-total-qty')).toHaveText('3 Lot');

  // A refusal keeps the confirmation with the server's message.
  await sim.force({ path: '/portfolio/order/batch/cancel-ids', method: 'PUT', status: 400, message: 'Market is closed for withdrawal' });
  await confirm.getByTestId('cancel-confirm').click();
  await expect(page.getByText('Market is closed for withdrawal')).toBeVisible();
  await expect(confirm).toBeVisible();

  await confirm.getByTestId('cancel-confirm').click();
  await expect(confirm).toHaveCount(0);
  await expect.poll(async () => (await orders()).map((o) => o.status)).toEqual(['WITHDRAWN', 'WITHDRAWN']);
  await expect(list.getByTestId('order-status')).toHaveText(['WITHDRAWN', 'WITHDRAWN']);
  await expect(footer.getByRole('button', { name: 'Wd All' })).toBeDisabled();
});

/** The top bar's symbol search, then a click on the stock's row: its window opens on the market tab. */
async function searchAndOpen(page: Page, code: string): Promise<Locator> {
  const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
  await search.click();
  await search.fill(code);
  await page.locator(`[data-stock-row="${code}"]`).first().click();
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await expect(win.getByTestId('company-code')).toHaveText(code);
  return win;
}

test('before the open the window\'s running trade and mini chart say they have nothing, and fill once the stock trades', async ({ page, context }) => {
  sim = await startSim({ port: 0, startTime: '2026-12-16T08:30:00+07:00', extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await openSignedIn(page, sim);
  const market = (await searchAndOpen(page, CODE)).getByTestId('company-market-tab');
  await expect(market.getByTestId('market-running-trade').getByTestId('running-trade-empty')).toContainText('No Data Found');
  await expect(market.getByTestId('market-mini-chart').getByTestId('mini-chart-empty')).toContainText('No Data Found');
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await expect(async () => {
    await sim.control('POST', '/market/step', { count: 10 });
    await expect(market.getByTestId('running-trade-row').first()).toBeVisible({ timeout: 1_000 });
  }).toPass({ timeout: 20_000 });
  await expect(market.getByTestId('running-trade-empty')).toHaveCount(0);
});

// The market tab's lower row at either window size: the broker summary keeps its columns inside its box, and a
// stock's trading idea, taller than the room under the levels, is scrolled to with the wheel.
for (const size of [{ width: 1600, height: 900 }, { width: 1024, height: 720 }])
  test(`the market tab's lower row fits a ${size.width}x${size.height} window: every broker column shown, the whole idea reached`, async ({ page, context }) => {
    await start(page, context);
    const token = await apiToken(sim);
    const ideas = await fetch(`${sim.baseUrl}/api/analytics/pivot/trading-idea?expired=false`, { headers: { Authorization: `Bearer ${token}`, 'X-HEADER': 't' } });
    const code = ((await ideas.json()).data as { code: string }[])[0]!.code;
    // The top bar's search is folded away in a narrow window: the window opens first.
    const market = (await searchAndOpen(page, code)).getByTestId('company-market-tab');
    await page.setViewportSize(size);

    const summary = market.getByTestId('market-broker-summary');
    await expect(summary.getByText('S.avg', { exact: true })).toBeVisible();
    const room = (await summary.boundingBox())!;
    for (const head of ['BY', 'B.val', 'B.lot', 'B.avg', 'SL', 'S.val', 'S.lot', 'S.avg']) {
      const at = (await summary.getByText(head, { exact: true }).boundingBox())!;
      expect(at.x + at.width, head).toBeLessThanOrEqual(room.x + room.width);
    }

    const panel = market.getByTestId('market-pivot');
    const notes = panel.getByTestId('idea-notes');
    await expect(notes).toContainText('Note:');
    const box = (await panel.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height - 20);
    await expect(async () => {
      await page.mouse.wheel(0, 100);
      const at = (await notes.boundingBox())!;
      expect(at.y + at.height).toBeLessThanOrEqual(box.y + box.height);
    }).toPass({ timeout: 5_000 });
  });

test('a stock searched from the top bar opens its window; each of its eight tabs is enabled and shows its view', async ({ page, context }) => {
  await start(page, context);
  const win = await searchAndOpen(page, CODE);
  await expect(win.getByRole('tab', { name: 'Market', exact: true })).toHaveAttribute('aria-selected', 'true');
  await expect(win.getByTestId('company-market-tab')).toBeVisible();
  const market = win.getByTestId('company-market-tab');
  await expect(market.getByTestId('book-row').first()).toBeVisible();
  await expect(market.getByTestId('market-mini-chart')).toBeVisible();
  await expect(market.getByTestId('trade-book-panel').getByRole('tab', { name: 'Chart' })).toHaveAttribute('aria-selected', 'true');
  await expect(market.getByTestId('market-running-trade')).toBeVisible();

  const views: Record<string, string> = {
    Market: 'company-market-tab',
    Order: 'company-order-tab',
    'Fast Order': 'company-fast-tab',
    Chart: 'company-chart-tab',
    'Corp. Action': 'company-ca-tab',
    News: 'company-news-tab',
    Financials: 'company-financials-tab',
    Profile: 'company-profile-tab',
  };
  const tabs = win.getByRole('tablist').first().getByRole('tab');
  await expect(tabs).toHaveCount(8);
  expect(await tabs.evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')))).toEqual(Object.keys(views));
  for (const tab of await tabs.all()) {
    const name = (await tab.getAttribute('aria-label')) ?? '';
    await expect(tab).toBeEnabled();
    await tab.click();
    await expect(tab).toHaveAttribute('aria-selected', 'true');
    await expect(win.getByTestId(views[name]!)).toBeVisible();
    // Only the selected tab's view is there; the one before has gone with its subscriptions.
    for (const [other, id] of Object.entries(views)) if (other !== name) await expect(win.getByTestId(id)).toHaveCount(0);
  }
  // Without trading the order tab asks for the PIN in place of the form and the order list.
  await win.getByRole('tab', { name: 'Order', exact: true }).click();
  await expect(win.getByTestId('company-order-tab').getByRole('button', { name: 'Login' }).first()).toBeVisible();

  await win.getByRole('button', { name: 'Close', exact: true }).last().click();
  await expect(win).toHaveCount(0);
});

test("the window's tab bar keeps its labels while the window has its full width, at any screen size or zoom", async ({ page, context }) => {
  await start(page, context);
  const win = await searchAndOpen(page, CODE);
  const label = win.getByRole('tablist').first().getByRole('tab', { name: 'Financials', exact: true }).getByText('Financials');
  // 1366 px at 110 %, then a large screen, then a window too narrow for the dialog's full width.
  for (const [width, shown] of [[1242, true], [1600, true], [1024, false]] as const) {
    await page.setViewportSize({ width, height: 800 });
    if (shown) await expect(label).toBeVisible();
    else await expect(label).toBeHidden();
    const bar = (await win.getByRole('tablist').first().boundingBox())!;
    const box = (await win.boundingBox())!;
    expect(bar.x + bar.width).toBeLessThanOrEqual(box.x + box.width);
  }
});

test('a short application window shows the short dialog without the order list', async ({ page, context }) => {
  await start(page, context);
  await unlockTrading(page);
  await page.setViewportSize({ width: 1024, height: 660 });
  const win = await openOrderWindow(page, CODE);
  const box = await win.boundingBox();
  expect(Math.round(box!.height)).toBe(29 * 16);
  await expect(win.getByTestId('company-portfolio-card')).toHaveCount(0);
  await win.getByRole('tab', { name: 'Market', exact: true }).click();
  await expect(win.getByTestId('company-market-tab')).toHaveAttribute('data-size', 'sm');
  await page.setViewportSize({ width: 1366, height: 800 });
  await expect(win.getByTestId('company-market-tab')).toHaveAttribute('data-size', 'lg');
  expect(Math.round((await win.boundingBox())!.height)).toBe(44 * 16);
});

/** The chart page lives at the sandbox address; it is served by the test's sim, framed by the browser build. */
async function routeChartPage(context: import('@playwright/test').BrowserContext) {
  await context.route('http://127.0.0.1:4000/chart**', async (route) => {
    const url = new URL(route.request().url());
    const response = await route.fetch({ url: sim.baseUrl + url.pathname + url.search });
    const headers = { ...response.headers() };
    // The page may be framed by its own origin; here its origin is the sandbox address and the build sim's.
    headers['content-security-policy'] = (headers['content-security-policy'] ?? '').replace(/frame-ancestors [^;]*/, `frame-ancestors ${sim.baseUrl}`);
    await route.fulfill({ response, headers });
  });
}

test('the chart tab frames the chart page, which gets the session and draws; a failing page shows "Try Again", which works once it is back', async ({ page, context }) => {
  await start(page, context);
  await routeChartPage(context);
  const win = await searchAndOpen(page, CODE);
  await windowTab(win, 'Chart').click();
  const frame = win.frameLocator('iframe[title="Trading View"]');
  await expect(frame.locator('body')).toHaveAttribute('data-state', 'drawn', { timeout: 15_000 });
  await expect(frame.locator('#symbol')).toHaveText(`IDX:${CODE}`);
  await expectFrameContained(page, (await (await win.locator('iframe[title="Trading View"]').elementHandle())!.contentFrame())!);

  await win.getByRole('tab', { name: 'Market', exact: true }).click();
  await sim.control('POST', '/chart-page', { fail: true });
  await windowTab(win, 'Chart').click();
  const tab = win.getByTestId('company-chart-tab');
  await expect(tab.getByText('Something went wrong')).toBeVisible({ timeout: 15_000 });
  await sim.control('POST', '/chart-page', { fail: false });
  await tab.getByRole('button', { name: 'Try Again' }).click();
  await expect(frame.locator('body')).toHaveAttribute('data-state', 'drawn', { timeout: 15_000 });
});

test("the profile tab shows the company's profile in its sections", async ({ page, context }) => {
  await start(page, context);
  const win = await searchAndOpen(page, CODE);
  await win.getByRole('tab', { name: 'Profile', exact: true }).click();
  const profile = win.getByTestId('company-profile-tab').getByTestId('company-profile');
  await expect(profile).toBeVisible();
  for (const heading of ['About Company', 'Shareholders', 'Commissioners', 'Directors']) {
    await expect(profile.getByRole('heading', { name: heading, exact: true })).toBeVisible();
  }
  for (const label of ['Website', 'Address', 'Phone Number', 'Fax', 'Ticker', 'Sector', 'Business Sector']) {
    await expect(profile.getByText(label, { exact: true }).first()).toBeVisible();
  }
  await expect(profile.getByTestId('shareholder').first()).toBeVisible();
  // Another stock in the header re-points the tab.
  await win.getByTestId('company-code').click();
  await win.getByRole('textbox', { name: 'Stock code' }).fill(OTHER);
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(OTHER);
  await expect(profile.getByText(OTHER, { exact: true }).first()).toBeVisible();
});

test("the market tab's running trade follows sim's trades of the stock live", async ({ page, context }) => {
  await start(page, context);
  const win = await searchAndOpen(page, CODE);
  const tape = win.getByTestId('company-market-tab').getByTestId('market-running-trade');
  await expect(tape).toBeVisible();
  const rows = tape.getByTestId('running-trade-row');
  const newest = async () => ((await rows.count()) ? ((await rows.first().textContent()) ?? '') : '');
  // The tape subscribes once the code has settled; the market then moves only when stepped.
  await page.waitForTimeout(1000);
  const seen: string[] = [];
  for (let round = 0; round < 3; round++) {
    const before = await newest();
    await expect
      .poll(async () => {
        await sim.control('POST', '/market/step', { count: 30 });
        return newest();
      }, { timeout: 20_000 })
      .not.toBe(before);
    seen.push(await newest());
  }
  expect(new Set(seen).size).toBe(3);
  // Every row is one of this stock's trades.
  for (const row of await rows.all()) await expect(row).toContainText(CODE);
});

/** Contrast ratio of an element's text against the first painted background behind it. */
const textContrast = (el: Locator) =>
  el.evaluate((node) => {
    const ctx = document.createElement('canvas').getContext('2d', { willReadFrequently: true })!;
    const rgba = (css: string) => {
      ctx.clearRect(0, 0, 1, 1);
      ctx.fillStyle = css;
      ctx.fillRect(0, 0, 1, 1);
      return Array.from(ctx.getImageData(0, 0, 1, 1).data);
    };
    let back: Element | null = node;
    while (back && rgba(getComputedStyle(back).backgroundColor)[3] === 0) back = back.parentElement;
    const luminance = ([r, g, b]: number[]) =>
      [r, g, b].map((v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)).reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
    const fg = luminance(rgba(getComputedStyle(node).color));
    const bg = luminance(rgba(back ? getComputedStyle(back).backgroundColor : 'white'));
    return (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05);
  });

test("the black theme's tab labels not chosen stay readable", async ({ page, context }) => {
  await context.addInitScript(() => localStorage.setItem('theme', 'black'));
  await start(page, context);
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'black');
  await unlockTrading(page);
  const win = await openOrderWindow(page, CODE);
  const order = win.getByTestId('company-order-tab');
  for (const name of ['Portfolio', 'Time', 'Price']) {
    const tab = order.getByRole('tab', { name, exact: true }).first();
    await expect(tab).toHaveAttribute('aria-selected', 'false');
    expect(await textContrast(tab), name).toBeGreaterThanOrEqual(4.5);
  }
  // The lots left of a partly matched order are set off in the secondary colour, which must read too.
  await restingBuy(page, win, 3);
  await expect.poll(async () => (await orders()).map((o) => o.status)).toEqual(['OPEN']);
  await sim.control('POST', '/portfolio/match', { username: USER, code: CODE, lots: 1 });
  const left = win.getByTestId('order-list').getByTestId('order-row').locator('.text-secondary');
  await expect(left).toHaveText('2');
  expect(await textContrast(left), 'lots left').toBeGreaterThanOrEqual(4.5);
  const status = win.getByTestId('order-list').getByTestId('order-status');
  await expect(status).toHaveText('OPEN');
  expect(await textContrast(status), 'status').toBeGreaterThanOrEqual(4.5);
});
