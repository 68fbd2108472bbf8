// Broker analytics, levels and trading ideas in the browser build against sim: what each view shows is what
// the back end answered for the filters the view sent.
import { expect, test, type Locator, type Page, type Request } from '../support/test';
import { openSignedIn, routeAllToSim, startMarketSim } from '../support/market';
import { DEFAULT_START_TIME, type Sim } from '../support/sim';
import { apiToken } from '../support/workspaces';

let sim: Sim;
let token: string;

// The page's clock and zone are sim's: 19:30 in Jakarta on a trading day, after the close, so the last
// working day is today.
test.use({ timezoneId: 'Asia/Jakarta' });
const TODAY = DEFAULT_START_TIME.slice(0, 10);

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

type Row = { code: string; val: number };
type Idea = { code: string; status: string; expired: boolean; notes: string };

const topBar = (page: Page) => page.getByTestId('top-bar');

function waitForPath(page: Page, path: string, check: (url: URL) => boolean = () => true): Promise<Request> {
  return page.waitForRequest((r) => {
    const url = new URL(r.url());
    return url.pathname === `/api${path}` && check(url);
  });
}

async function setDate(picker: Locator, which: 'Start date' | 'End date', value: string): Promise<void> {
  await picker.getByLabel(which).evaluate((el, v) => {
    const input = el as HTMLInputElement;
    input.value = v;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }, value);
}

async function openMenu(page: Page, label: string): Promise<void> {
  await topBar(page).getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').getByRole('button', { name: label, exact: true }).click();
}

async function companyMarketTab(page: Page, code: string): Promise<Locator> {
  const search = topBar(page).getByPlaceholder('Search symbols');
  await search.click();
  await search.fill(code);
  await page.locator(`[data-stock-row="${code}"]`).first().click();
  const win = page.getByTestId('company-window');
  // The window's code arrives with its first opening.
  await expect(win.getByTestId('company-code')).toHaveText(code, { timeout: 20_000 });
  await expect(win.getByTestId('company-market-tab')).toHaveAttribute('data-size', 'lg', { timeout: 20_000 });
  return win;
}

const codesOf = (rows: Locator, nth: number) => rows.locator(`[data-testid="broker-code"]`).nth(nth);

test('the company window shows the broker summary of its stock for the range and filters chosen', async ({ page }) => {
  const first = waitForPath(page, '/analytics/broker/summary/BKNU');
  const win = await companyMarketTab(page, 'BKNU');
  const summary = win.getByTestId('broker-summary');
  // The first load follows the preset: the last working day, the regular board, net, all investors.
  const url = new URL((await first).url());
  expect(Object.fromEntries(url.searchParams)).toEqual({ start: TODAY, end: TODAY, market: 'RG', net: 'true' });
  const today = await api<{ buys: Row[]; sells: Row[] }>(`/analytics/broker/summary/BKNU?start=${TODAY}&end=${TODAY}&market=RG&net=true`);
  const rows = summary.getByTestId('broker-summary-row');
  await expect(rows.first().getByTestId('broker-code').first()).toHaveText(today.buys[0]!.code);
  await expect(summary.getByTestId('broker-gauge')).toBeVisible();

  // Two start dates in quick succession make one load, with the second.
  const picker = summary.getByTestId('date-range-picker');
  const sent: string[] = [];
  page.on('request', (r) => {
    if (new URL(r.url()).pathname === '/api/analytics/broker/summary/BKNU') sent.push(r.url());
  });
  const ranged = waitForPath(page, '/analytics/broker/summary/BKNU', (u) => u.searchParams.get('start') === '2026-12-01');
  await setDate(picker, 'Start date', '2026-11-20');
  await setDate(picker, 'Start date', '2026-12-01');
  await ranged;
  await page.waitForTimeout(500);
  expect(sent).toHaveLength(1);
  const range = await api<{ buys: Row[]; sells: Row[] }>('/analytics/broker/summary/BKNU?start=2026-12-01&end=' + TODAY + '&market=RG&net=true');
  await expect(rows.first().getByTestId('broker-code').first()).toHaveText(range.buys[0]!.code);
  await expect(rows.first().getByTestId('broker-code').last()).toHaveText(range.sells[0]!.code);

  // Foreign investors on every board, gross: the query says so and the gauge goes.
  const foreign = waitForPath(page, '/analytics/broker/summary/BKNU', (u) => u.searchParams.get('investor') === 'A' && !u.searchParams.has('market'));
  await summary.getByLabel('Investor').selectOption('A');
  await summary.getByLabel('Market').selectOption('');
  await summary.getByLabel('Net').uncheck();
  await expect(summary.getByTestId('broker-gauge')).toBeHidden();
  await foreign;
  const gross = await api<{ buys: Row[] }>('/analytics/broker/summary/BKNU?start=2026-12-01&end=' + TODAY + '&investor=A&net=false');
  await expect(rows.first().getByTestId('broker-code').first()).toHaveText(gross.buys[0]!.code);

  // A broker code opens that broker's activity.
  await rows.first().getByTestId('broker-code').first().click();
  const activity = page.getByTestId('broker-activity');
  await expect(activity).toBeVisible();
  await expect(activity.getByTestId('broker-selector')).toHaveAttribute('data-code', gross.buys[0]!.code);
});

test('Broker Activity from the Add Widget menu: the house broker, regular board, net; another broker by search', async ({ page }) => {
  const first = waitForPath(page, '/analytics/broker/activity/ZV');
  await openMenu(page, 'Broker Activity');
  const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('broker-activity') });
  await expect(dialog.getByTestId('broker-selector')).toHaveText(/ZV\s*-\s*Talvessor Veskarind/);
  await expect(dialog.getByTestId('broker-selector')).toHaveAttribute('title', 'ZV - Talvessor Veskarind');
  await expect(dialog.getByLabel('Market')).toHaveValue('RG');
  await expect(dialog.getByLabel('Net')).toBeChecked();
  const url = new URL((await first).url());
  expect(Object.fromEntries(url.searchParams)).toEqual({ start: TODAY, end: TODAY, market: 'RG', p: '0', s: '50', net: 'true' });
  const rows = await api<{ buy?: Row; sell?: Row }[]>(`/analytics/broker/activity/ZV?start=${TODAY}&end=${TODAY}&market=RG&net=true&p=0&s=50`);
  const shown = dialog.getByTestId('broker-activity-row');
  await expect(shown).toHaveCount(rows.length);
  await expect(shown.first()).toContainText(rows[0]!.buy?.code ?? '-');

  // The search lists brokers by code and name; choosing one loads its activity from the first page.
  await dialog.getByTestId('broker-selector').click();
  await dialog.getByPlaceholder('Search').fill('maqu');
  const options = page.locator('[data-search-popup] [data-testid="broker-option"]');
  await expect(options).toHaveCount(1);
  await expect(options.first()).toHaveText(/MQ\s*-\s*Maquaine Capital/);
  const next = waitForPath(page, '/analytics/broker/activity/MQ', (u) => u.searchParams.get('p') === '0');
  await options.first().click();
  await next;
  await expect(dialog.getByTestId('broker-selector')).toHaveAttribute('data-code', 'MQ');
  const mq = await api<{ buy?: Row; sell?: Row }[]>(`/analytics/broker/activity/MQ?start=${TODAY}&end=${TODAY}&market=RG&net=true&p=0&s=50`);
  await expect(shown).toHaveCount(mq.length);

  // Escape in the search closes the search alone; the dialog and its broker stay.
  await dialog.getByTestId('broker-selector').click();
  await dialog.getByPlaceholder('Search').fill('maqu');
  await expect(options).toHaveCount(1);
  await page.keyboard.press('Escape');
  await expect(dialog.getByPlaceholder('Search')).toHaveCount(0);
  await expect(options).toHaveCount(0);
  await expect(dialog).toBeVisible();
  await expect(dialog.getByTestId('broker-selector')).toHaveAttribute('data-code', 'MQ');
  await dialog.getByRole('button', { name: 'Close', exact: true }).click();
  await expect(dialog).toBeHidden();
});

test('Top Brokers from the Add Widget menu ranks every board, and a code opens its activity', async ({ page }) => {
  const first = waitForPath(page, '/analytics/broker/rank');
  await openMenu(page, 'Top Brokers');
  const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('top-brokers') });
  await expect(dialog.getByLabel('Market')).toHaveValue('');
  expect(Object.fromEntries(new URL((await first).url()).searchParams)).toEqual({ start: TODAY, end: TODAY });
  const ranks = await api<{ code: string; nVal: number }[]>(`/analytics/broker/rank?start=${TODAY}&end=${TODAY}`);
  const rows = dialog.getByTestId('broker-rank-row');
  await expect(rows.first()).toHaveText(new RegExp(`^\\s*1\\s*${ranks[0]!.code}\\s`));
  await expect(rows.nth(1)).toHaveText(new RegExp(`^\\s*2\\s*${ranks[1]!.code}\\s`));
  // One Tab stop over the ranking; the arrow keys go from broker to broker.
  await expect(rows.locator('[tabindex="0"]')).toHaveCount(1);
  await rows.first().getByTestId('broker-code').focus();
  await page.keyboard.press('ArrowDown');
  await expect(rows.nth(1).getByTestId('broker-code')).toBeFocused();
  const nego = waitForPath(page, '/analytics/broker/rank', (u) => u.searchParams.get('market') === 'NG');
  await dialog.getByLabel('Market').selectOption('NG');
  await nego;
  const ng = await api<{ code: string }[]>(`/analytics/broker/rank?start=${TODAY}&end=${TODAY}&market=NG`);
  await expect(rows.first()).toHaveText(new RegExp(`^\\s*1\\s*${ng[0]!.code}\\s`));
  await codesOf(rows, 0).click();
  await expect(page.getByTestId('broker-activity').getByTestId('broker-selector')).toHaveAttribute('data-code', ng[0]!.code);
});

test('trading ideas: the active and history lists with their states, and the levels and idea of a stock', async ({ page }) => {
  const active = await api<Idea[]>('/analytics/pivot/trading-idea?expired=false&p=0&s=500');
  const history = await api<Idea[]>('/analytics/pivot/trading-idea?expired=true&p=0&s=500');
  const badge = (i: Idea) => (i.status === 'STOPLOSS' ? 'Stop Loss Reached' : i.status === 'TARGET' ? 'Target Achieved' : i.expired ? 'Expired' : 'Ongoing');

  await topBar(page).getByTestId('workspace-picker-button').click();
  await page.getByTestId('blank-space-card').click();
  await openMenu(page, 'Daily Trading Ideas');
  const list = page.getByTestId('trading-idea-list');
  const cards = list.getByTestId('trading-idea-card');
  await expect(cards.first()).toHaveAttribute('data-code', active[0]!.code);
  await expect(cards.first().getByTestId('idea-badge')).toHaveText(badge(active[0]!));
  await expect(cards.first().getByRole('button', { name: 'Buy' })).toBeVisible();
  expect(await cards.first().locator('..').evaluate((el) => (el.parentElement as HTMLElement).style.height)).toBe('190px');

  const second = waitForPath(page, '/analytics/pivot/trading-idea', (u) => u.searchParams.get('expired') === 'true' && u.searchParams.get('p') === '1');
  const historyPage = waitForPath(page, '/analytics/pivot/trading-idea', (u) => u.searchParams.get('expired') === 'true' && u.searchParams.get('p') === '0');
  await list.getByRole('tab', { name: 'History' }).click();
  await historyPage;
  await expect(cards.first()).toHaveAttribute('data-code', history[0]!.code);
  await expect(list.getByRole('button', { name: 'Buy' })).toHaveCount(0);
  expect(await cards.first().locator('..').evaluate((el) => (el.parentElement as HTMLElement).style.height)).toBe('150px');
  const shown = await cards.evaluateAll((els) => els.map((e) => [e.getAttribute('data-code'), e.getAttribute('data-status')]));
  expect(shown).toEqual(history.slice(0, shown.length).map((i) => [i.code, badge(i)]));
  expect(new Set(history.map(badge)).size).toBeGreaterThan(1);
  // Notes are text, shown in the bubble.
  const noted = history.slice(0, shown.length).findIndex((i) => i.notes !== '');
  expect(noted).toBeGreaterThanOrEqual(0);
  {
    await cards.nth(noted).getByRole('button', { name: /Read Analysis/ }).click();
    await expect(cards.nth(noted).getByTestId('idea-note')).toHaveText(history[noted]!.notes);
    await cards.nth(noted).getByRole('button', { name: 'Close analysis' }).click();
  }

  // The list pages on as its end comes into view.
  await cards.first().hover();
  await page.mouse.wheel(0, 3000);
  await second;
  await expect(cards.last()).toHaveAttribute('data-code', history[Math.min(history.length, 10) - 1]!.code);

  // The company window's levels and today's idea of a stock with a running idea.
  const code = active[0]!.code;
  const pivot = await api<{ supports: number[]; resistances: number[]; idea?: { entry: number } }>(`/analytics/pivot/${code}?idea=true`);
  const win = await companyMarketTab(page, code);
  const panel = win.getByTestId('pivot-panel');
  await expect(panel.getByTestId('level-R1')).toContainText(pivot.resistances[0]!.toLocaleString('en-US'));
  await expect(panel.getByTestId('level-S1')).toContainText(pivot.supports[0]!.toLocaleString('en-US'));
  await expect(panel.getByTestId('idea-Entry')).toContainText(pivot.idea!.entry.toLocaleString('en-US'));
  await panel.getByRole('button', { name: 'Disclaimer' }).click();
  await expect(page.getByTestId('research-disclaimer')).toContainText('The information on this document is provided for information purpose only.');
});
