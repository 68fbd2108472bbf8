// The trend meter, the midday activity, the insights page and the bonds page in the browser build against
// sim: what each view shows is what the back end answered for what the view sent.
import { expect, test, type Page, type Request } from '../support/test';
import { openSignedIn, routeAllToSim, startMarketSim } from '../support/market';
import { DEFAULT_START_TIME, type Sim } from '../support/sim';
import { apiToken } from '../support/workspaces';
import { expectFrameContained } from '../support/frames';

let sim: Sim;
let token: string;

test.use({ timezoneId: 'Asia/Jakarta' });

test.beforeEach(async ({ context, page }) => {
  sim = await startMarketSim();
  token = await apiToken(sim);
  await routeAllToSim(context, sim);
  await page.clock.setSystemTime(new Date(DEFAULT_START_TIME));
  await openSignedIn(page, sim);
  await page.setViewportSize({ width: 1600, height: 900 });
});

test.afterEach(async () => {
  await sim?.stop();
});

async function api<T>(path: string): Promise<T> {
  const res = await fetch(`${sim.baseUrl}/api${path}`, { headers: { Authorization: `Bearer ${token}`, 'X-HEADER': 't' } });
  expect(res.status, path).toBe(200);
  return (await res.json()).data as T;
}

const topBar = (page: Page) => page.getByTestId('top-bar');
const sideBar = (page: Page) => page.getByTestId('side-bar').getByRole('navigation', { name: 'Pages' });

function waitForPath(page: Page, path: string, check: (url: URL) => boolean = () => true): Promise<Request> {
  return page.waitForRequest((r) => {
    const url = new URL(r.url());
    return url.pathname === `/api${path}` && check(url);
  });
}

type TrendItem = { code: string; trend: string; isBullish: boolean; trendPrice: number; ma5: number };
type TrendDetail = { trend: string; trendPercent: number; ma20: number; trendPrice: number; pivot: { pivot: number } };

test('the trend meter widget pages by tab and search; the legend lists the eight readings', async ({ page }) => {
  await topBar(page).getByTestId('workspace-picker-button').click();
  await page.getByTestId('blank-space-card').click();
  await expect(page.getByTestId('workspace-empty')).toBeVisible();
  const first = waitForPath(page, '/analytics/trend-meter/', (u) => u.searchParams.get('p') === '0');
  await topBar(page).getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').getByRole('button', { name: 'Trend Meter', exact: true }).click();
  const all = new URL((await first).url()).searchParams;
  expect([...all.entries()]).toEqual([['p', '0'], ['s', '10']]);

  const list = page.getByTestId('trend-meter-list');
  const expected = await api<TrendItem[]>('/analytics/trend-meter/?p=0&s=10');
  await expect(list.getByTestId('trend-row').first()).toHaveAttribute('data-code', expected[0].code);
  const row = list.getByTestId('trend-row').first();
  await expect(row.getByTestId('trend-name')).toHaveText(expected[0].trend);
  await expect(row.getByTestId('trend-name')).toHaveClass(expected[0].isBullish ? /text-success/ : /text-error/);
  await expect(row.locator('[data-label]')).toHaveText([/MA5/, /MA20/, /MA10/, /MA100/]);
  const ma5 = expected[0].trendPrice - expected[0].ma5;
  const ma5Text = ma5 === 0 ? '-' : ma5.toLocaleString('en-US', { maximumFractionDigits: 2 });
  await expect(row.locator('[data-label="MA5"]')).toHaveText(new RegExp(`MA5\\s*${ma5Text.replace('.', '\\.')}$`));

  // The end of a full page asks for the next one.
  const second = waitForPath(page, '/analytics/trend-meter/', (u) => u.searchParams.get('p') === '1');
  await list.getByTestId('trend-row').last().scrollIntoViewIfNeeded();
  await list.locator('[data-testid="trend-row"]').nth(3).hover();
  await page.mouse.wheel(0, 4000);
  await second;

  const bullish = waitForPath(page, '/analytics/trend-meter/', (u) => u.searchParams.get('trend') === 'bullish');
  await list.getByRole('tab', { name: 'Bullish', exact: true }).click();
  const sent = new URL((await bullish).url()).searchParams;
  expect([...sent.entries()]).toEqual([['p', '0'], ['s', '10'], ['trend', 'bullish']]);
  const rising = await api<TrendItem[]>('/analytics/trend-meter/?p=0&s=10&trend=bullish');
  // The list empties while the tab's first page loads: its rows are read once that page shows.
  await expect(list.getByTestId('trend-row').first()).toHaveAttribute('data-code', rising[0].code);
  const shown = () => list.getByTestId('trend-row').count();
  await expect.poll(shown).toBeLessThanOrEqual(rising.length);
  expect(await shown()).toBeGreaterThan(0);

  const searched = waitForPath(page, '/analytics/trend-meter/', (u) => u.searchParams.get('q') === 'antm');
  await list.getByPlaceholder('Search').fill('antm');
  await searched;
  const antm = await api<TrendItem[]>('/analytics/trend-meter/?p=0&s=10&trend=bullish&q=antm');
  await expect(list.getByTestId('trend-row')).toHaveCount(antm.length);
  if (antm.length === 0) await expect(list).toContainText('No Trend Meter Available');

  await page.getByTestId('widget-frame').getByRole('button', { name: 'Trend Meter Indicators' }).click();
  const legend = page.getByTestId('trend-legend').locator('xpath=ancestor::*[@role="dialog"]');
  await expect(legend.locator('li > div.font-bold')).toHaveText([
    'Strong Bullish',
    'Technical Correction (Bullish)',
    'Minor Bearish Reversal Potential',
    'Bearish Reversal Potential',
    'Strong Bearish',
    'Technical Rebound (Bearish)',
    'Minor Bullish Reversal Potential',
    'Bullish Reversal Potential',
  ]);
});

test('the midday dialog shows the totals and both rankings, compact and expanded', async ({ page }) => {
  const data = await api<{ stocks: { buy?: { code: string; nval: number }; sell?: { code: string; nval: number } }[]; summary: Record<string, number> }>(
    '/analytics/foreign/midday-activity?p=0&s=50',
  );
  const sent = waitForPath(page, '/analytics/foreign/midday-activity');
  await topBar(page).getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').locator('[data-key="menu:midday"]').click();
  expect([...new URL((await sent).url()).searchParams.entries()]).toEqual([['p', '0'], ['s', '50']]);
  const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('midday-activity') });
  await expect(dialog).toContainText('Foreign Midday Activity');
  // A date, without the time.
  await expect(dialog.getByTestId('midday-updated')).toHaveText('Update: Dec 16, 2026');
  const net = data.summary.foreignBuyVal - data.summary.foreignSellVal;
  await expect(dialog.locator('[data-label="N.val"]')).toHaveClass(net > 0 ? /text-success/ : /text-error/);
  const rows = dialog.getByTestId('midday-row');
  // The rows the list draws are sim's first ones, in sim's order: each with its rank and its two codes.
  await expect(rows.first()).toBeVisible();
  const drawn = await rows.evaluateAll((els) =>
    els.map((e) => [...e.querySelectorAll('[data-testid="midday-n"], button')].map((c) => c.textContent!.trim())),
  );
  expect(drawn.length).toBeGreaterThanOrEqual(Math.min(data.stocks.length, 10));
  expect(drawn).toEqual(
    data.stocks.slice(0, drawn.length).map((r, i) => [r.buy ? String(i + 1) : '-', ...(r.buy ? [r.buy.code] : []), r.sell ? String(i + 1) : '-', ...(r.sell ? [r.sell.code] : [])]),
  );
  const top = data.stocks[0];
  await expect(rows.first().getByTestId('midday-n')).toHaveText(['1', '1']);
  await expect(rows.first()).toContainText(top.buy!.code);
  await expect(rows.first()).toContainText(top.sell!.code);
  await expect(rows.first().locator('.text-error').first()).toHaveText(/^-/);
  await expect(dialog).toContainText('Note: Net Value dihitung berdasarkan harga rata-rata sesi 1');

  await dialog.getByRole('button', { name: 'Expand' }).click();
  await expect(page.getByTestId('midday-activity')).toHaveAttribute('data-expanded', 'true');
  await expect(dialog.getByRole('dialog').or(dialog)).toContainText('BUY');
  await expect(rows.first().getByTestId('midday-n')).toHaveText('1');
  await rows.first().getByRole('button', { name: top.sell!.code }).click();
  await expect(page.getByTestId('company-window').getByTestId('stock-header')).toHaveAttribute('data-code', top.sell!.code);
});

test('the insights page: a first visit on ANTM, the gauge, a typed code kept, and a stock without a rating', async ({ page }) => {
  test.setTimeout(120_000);
  const antm = await api<TrendDetail>('/analytics/trend-meter/ANTM');
  await sideBar(page).getByRole('button', { name: 'Insights' }).click();
  const insights = page.getByTestId('insights-page');
  await expect(insights).toHaveAttribute('data-code', 'ANTM');
  await expect(insights.getByTestId('watchlist-side-panel')).toHaveAttribute('data-expanded', 'false');
  await expect(insights.getByTestId('insight-section')).toHaveText([/Trend Overview/, /Broker Summary/]);
  for (const label of ['Trend Overview', 'Broker Summary']) await expect(insights.locator(`[data-label="${label}"]`)).toHaveAttribute('data-open', 'true');
  await expect(insights.getByTestId('insights-news-box')).toHaveAttribute('data-tab', 'news');
  await expect(insights.getByTestId('insights-analysis-box')).toHaveAttribute('data-tab', 'financial');
  await expect(insights.getByRole('tab', { name: 'News', exact: true })).toHaveAttribute('aria-selected', 'true');

  const gauge = insights.getByTestId('trend-gauge');
  await expect(gauge).toHaveAttribute('data-code', 'ANTM');
  await expect(gauge.getByTestId('trend-name')).toHaveText(antm.trend);
  const p = Math.min(100, Math.max(0, antm.trendPercent));
  const t = Math.PI * (1 - p / 100);
  const cx = Number(await gauge.getByTestId('trend-needle').getAttribute('cx'));
  const cy = Number(await gauge.getByTestId('trend-needle').getAttribute('cy'));
  expect(cx).toBeCloseTo(100 + 80 * Math.cos(t), 2);
  expect(cy).toBeCloseTo(100 - 80 * Math.sin(t), 2);
  await expect(gauge.locator('[data-label="MA20"]')).toBeVisible();
  await expect(gauge.getByTestId('trend-pivot')).toContainText(antm.pivot.pivot.toLocaleString('en-US'));
  await expect(gauge.getByTestId('trend-updated')).toHaveText(/^Last Update on [A-Z][a-z]{2} \d{2}, \d{4}$/);
  // The middle column is wide enough for the dial and its tables: nothing in it is cut off.
  const fits = () =>
    insights.getByTestId('insights-second-column').evaluate((col) =>
      [...col.querySelectorAll('[data-testid="trend-gauge"], [data-testid="trend-gauge"] svg')].every((el) => el.scrollWidth <= el.clientWidth + 1 && el.getBoundingClientRect().right <= col.getBoundingClientRect().right + 1),
    );
  expect(await fits()).toBe(true);

  // Research lists the company's posts until a search text is typed; narrower than 1550 px the
  // education categories are compact.
  const byCode = waitForPath(page, '/analytics/research/post', (u) => u.searchParams.get('q') === 'ANTM');
  await insights.getByRole('tab', { name: 'Research', exact: true }).click();
  await byCode;
  const typed = waitForPath(page, '/analytics/research/post', (u) => u.searchParams.get('q') === 'emas');
  await insights.getByTestId('research-search').fill('emas');
  await typed;
  await insights.getByRole('tab', { name: 'News', exact: true }).click();
  await expect(insights.getByTestId('insights-education-box')).toHaveAttribute('data-compact', 'false');
  await page.setViewportSize({ width: 1500, height: 900 });
  await expect(insights.getByTestId('insights-education-box')).toHaveAttribute('data-compact', 'true');
  await page.setViewportSize({ width: 1600, height: 900 });

  // A code typed in the top bar's search goes to the page, not to a stock window, and is kept.
  const detail = waitForPath(page, '/analytics/trend-meter/BKNU');
  const search = topBar(page).getByPlaceholder('Search symbols');
  await search.click();
  await page.keyboard.type('bknu');
  await expect(page.locator('[data-stock-row="BKNU"]')).toBeVisible();
  await page.keyboard.press('Enter');
  await detail;
  await expect(insights).toHaveAttribute('data-code', 'BKNU');
  await expect(insights.getByTestId('stock-header')).toHaveAttribute('data-code', 'BKNU');
  await expect(gauge).toHaveAttribute('data-code', 'BKNU');
  await expect(page.getByTestId('company-window')).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem('insight-page-code'))).toBe('BKNU');

  // Folded sections and the side panel are kept across visits; the tabs start again.
  await insights.getByRole('tab', { name: 'Corp. Action', exact: true }).click();
  await insights.getByRole('button', { name: 'Broker Summary' }).click();
  await expect(insights.locator('[data-label="Broker Summary"]')).toHaveAttribute('data-open', 'false');
  await insights.getByTestId('watchlist-expand').click();
  await expect(insights.getByTestId('watchlist-side-panel')).toHaveAttribute('data-expanded', 'true');
  await sideBar(page).getByRole('button', { name: 'Workspace' }).click();
  await sideBar(page).getByRole('button', { name: 'Insights' }).click();
  await expect(insights).toHaveAttribute('data-code', 'BKNU');
  await expect(insights.locator('[data-label="Broker Summary"]')).toHaveAttribute('data-open', 'false');
  await expect(insights.getByTestId('watchlist-side-panel')).toHaveAttribute('data-expanded', 'true');
  await expect(insights.getByTestId('insights-analysis-box')).toHaveAttribute('data-tab', 'financial');
  await insights.getByTestId('side-panel-toggle').click();
  await expect(insights.getByTestId('watchlist-side-panel')).toHaveAttribute('data-expanded', 'false');

  // A suspended stock has no rating: the back end answers 404 and the gauge says so without a toast.
  const none = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/analytics/trend-meter/WNDU');
  await search.click();
  await page.keyboard.type('WNDU');
  await expect(page.locator('[data-stock-row="WNDU"]')).toBeVisible();
  await page.keyboard.press('Enter');
  expect((await none).status()).toBe(404);
  await expect(gauge).toContainText('Trend not available');
  await expect(page.getByRole('alert')).toHaveCount(0);
});

test('the bonds page frames the bond site signed in, and a theme change takes a new token', async ({ page }) => {
  const tokens: string[] = [];
  page.on('request', (r) => {
    if (new URL(r.url()).pathname === '/api/identity/bond/token') tokens.push(r.method());
  });
  await sideBar(page).getByRole('button', { name: 'Bonds' }).click();
  const frameEl = page.getByTitle('Bond Page');
  await expect(frameEl).toBeVisible();
  const first = new URL((await frameEl.getAttribute('src'))!);
  expect([...first.searchParams.keys()]).toEqual(['exchange', 'theme', 'desktop']);
  expect(first.searchParams.get('theme')).toBe('dark');
  expect(first.searchParams.get('desktop')).toBe('true');
  const site = page.frameLocator('iframe[title="Bond Page"]');
  await expect(site.locator('body')).toHaveAttribute('data-state', 'signed-in');
  await expect(site.locator('#status')).toContainText('Budi Santoso');
  await expect(page.getByTestId('bonds-page')).toHaveAttribute('data-loaded', 'true');
  await expectFrameContained(page, (await (await frameEl.elementHandle())!.contentFrame())!);

  const setTheme = async (name: string) => {
    await sideBar(page).getByRole('button', { name: 'Settings' }).click();
    const dialog = page.getByTestId('settings-dialog');
    await dialog.getByTestId('settings-menu').getByRole('button', { name: 'General' }).click();
    await dialog.getByRole('combobox', { name: 'Theme' }).selectOption(name);
    await page.keyboard.press('Escape');
    await expect(dialog).toBeHidden();
  };
  // Dark to black keeps theme=dark but still asks for a new token.
  await setTheme('black');
  await expect.poll(() => tokens.length).toBe(2);
  await expect(frameEl).not.toHaveAttribute('src', first.toString());
  const second = new URL((await frameEl.getAttribute('src'))!);
  expect(second.searchParams.get('theme')).toBe('dark');
  expect(second.searchParams.get('exchange')).not.toBe(first.searchParams.get('exchange'));
  await expect(site.locator('body')).toHaveAttribute('data-state', 'signed-in');

  await setTheme('light');
  await expect.poll(() => tokens.length).toBe(3);
  await expect(frameEl).toHaveAttribute('src', /theme=light/);
  await expect(site.locator('html')).toHaveAttribute('data-theme', 'light');
  await expect(site.locator('body')).toHaveAttribute('data-state', 'signed-in');
  expect(tokens.every((m) => m === 'POST')).toBe(true);
});
