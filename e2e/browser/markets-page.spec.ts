// The markets page and the top stocks dialog in the browser build against sim: every card draws what the
// back end and the streams give, and the dialog's rankings are the ones sim answers for its choices.
import { expect, test, type Page, type Request } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim, startMarketSim } from '../support/market';
import { DEFAULT_START_TIME, type Sim } from '../support/sim';
import { tabStops } from '../support/workspace';
import { apiToken } from '../support/workspaces';

let sim: Sim;
let token: string;

test.use({ timezoneId: 'Asia/Jakarta' });
const TODAY = DEFAULT_START_TIME.slice(0, 10);

test.beforeEach(async ({ context, page }) => {
  sim = await startMarketSim();
  token = await apiToken(sim);
  await routeAllToSim(context, sim);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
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

function waitForPath(page: Page, path: string, check: (url: URL) => boolean = () => true): Promise<Request> {
  return page.waitForRequest((r) => {
    const url = new URL(r.url());
    return url.pathname === `/api${path}` && check(url);
  });
}

const queryOf = async (request: Promise<Request>) => Object.fromEntries(new URL((await request).url()).searchParams);

test('the side bar\'s Markets draws every card, live', async ({ page }) => {
  const ranks = waitForPath(page, '/analytics/broker/rank');
  await page.getByTestId('side-bar').getByRole('button', { name: 'Markets' }).click();
  const markets = page.getByTestId('markets-page');
  await expect(markets).toBeVisible();
  await expect(page.getByText('404 Not Found')).toHaveCount(0);
  for (const card of ['markets-ihsg-card', 'multi-stock-running-trade', 'markets-news-card', 'markets-movers-card', 'markets-ca-card', 'markets-global-card', 'markets-overview-card', 'top-broker-card'])
    await expect(markets.getByTestId(card), card).toBeVisible({ timeout: 15_000 });

  // The top brokers: all boards over the last working day, in the back end's order.
  expect(await queryOf(ranks)).toEqual({ start: TODAY, end: TODAY });
  const expected = await api<{ code: string }[]>(`/analytics/broker/rank?start=${TODAY}&end=${TODAY}`);
  const brokerCodes = markets.getByTestId('top-broker-card').getByTestId('broker-code');
  // The ranking adds up every stock's day: slow on a loaded machine.
  await expect(brokerCodes.first()).toHaveText(expected[0]!.code, { timeout: 20_000 });
  // The ranking and the overview's index list are one Tab stop each.
  expect(await tabStops(markets.getByTestId('top-broker-card').getByRole('group', { name: 'Top Broker ranking' }))).toBe(1);
  const indexList = markets.getByTestId('markets-overview-card').locator('[data-testid$="-list"]').first();
  await expect(indexList.locator('button').first()).toBeVisible();
  expect(await tabStops(indexList)).toBe(1);

  // Movers start on the gainers, and a stock opens the company window.
  const movers = markets.getByTestId('markets-movers-card');
  await expect(movers.getByTestId('movers-list')).toHaveAttribute('data-type', 'top-gainers');
  await movers.getByRole('tab', { name: 'Top Value' }).click();
  await expect(movers.getByTestId('movers-list')).toHaveAttribute('data-type', 'top-value');

  // The running trade follows every stock, then only the chosen ones; the header reads the choice.
  const tape = markets.getByTestId('multi-stock-running-trade');
  await expect(tape.getByTestId('running-trade-filter')).toHaveText('Running Trade');
  await expect(async () => {
    await sim.control('POST', '/market/step', { count: 20 });
    await expect(tape.getByTestId('running-trade-row').first()).toBeVisible({ timeout: 1_000 });
  }).toPass({ timeout: 20_000 });
  await tape.getByTestId('running-trade-filter').click();
  await tape.getByTestId('running-trade-filter-editor-search').fill('BKNU');
  await page.locator('[data-search-popup] [data-stock-row="BKNU"]').click();
  await page.keyboard.press('Escape');
  await expect(tape.getByTestId('running-trade-chip')).toHaveText(['BKNU']);
  await expect(async () => {
    await sim.control('POST', '/market/step', { count: 30 });
    const codes = await tape.getByTestId('running-trade-row').locator('span:nth-child(2)').allTextContents();
    expect(codes.length).toBeGreaterThan(0);
    expect(new Set(codes)).toEqual(new Set(['BKNU']));
  }).toPass({ timeout: 20_000 });
  // Removing the last chip goes back to every stock.
  await tape.getByTestId('running-trade-chip').getByRole('button', { name: 'Remove BKNU' }).click();
  await expect(tape.getByTestId('running-trade-filter')).toHaveText('Running Trade');

  // The corporate action card starts on today's agenda; its kinds follow.
  const ca = markets.getByTestId('markets-ca-card');
  await expect(ca.getByRole('tab', { name: 'Today' })).toHaveAttribute('aria-selected', 'true');
  await ca.getByRole('tab', { name: 'Dividend' }).click();
  await expect(ca.getByRole('tab', { name: 'Dividend' })).toHaveAttribute('aria-selected', 'true');

  // The global card's Refresh rests for two seconds after a click.
  const refresh = markets.getByTestId('markets-global-card').getByRole('button', { name: 'Refresh' });
  await refresh.click();
  await expect(refresh).toBeDisabled();
  await expect(refresh).toBeEnabled({ timeout: 5_000 });
});

type Side = { code: string; curr: number; change: number; val: number };

// Each card draws what it holds inside its own padding, in a 1600 px window and in a narrower one (the page scrolls
// sideways there).
for (const size of [{ width: 1600, height: 900 }, { width: 1024, height: 720 }])
  test(`the running trade's columns fit its card at ${size.width}x${size.height}: "Ch%" is not cut`, async ({ page }) => {
    await page.setViewportSize(size);
    await page.getByTestId('side-bar').getByRole('button', { name: 'Markets' }).click();
    const card = page.getByTestId('markets-page').getByTestId('multi-stock-running-trade');
    const heads = card.getByRole('columnheader');
    await expect(heads).toHaveText(['Time', 'Code', 'Action', 'Lot', 'Price', 'Ch%']);
    const box = (await card.boundingBox())!;
    const padding = await card.evaluate((el) => parseFloat(getComputedStyle(el).paddingRight));
    for (const head of await heads.all()) {
      const at = (await head.boundingBox())!;
      expect(at.x + at.width, (await head.textContent()) ?? '').toBeLessThanOrEqual(box.x + box.width - padding + 0.5);
      // The text has its cell's room: nothing of it runs past the cell.
      expect(await head.evaluate((el) => el.scrollWidth <= el.clientWidth), (await head.textContent()) ?? '').toBe(true);
    }
  });

// The movers' five kinds are wider than their card: the strip scrolls sideways under the wheel, so the last one is
// reached with the mouse too (no scroll bar is drawn).
test('the movers\' last kind is reached by the wheel over their tabs and chosen where drawn', async ({ page }) => {
  await page.getByTestId('side-bar').getByRole('button', { name: 'Markets' }).click();
  const movers = page.getByTestId('markets-page').getByTestId('markets-movers-card');
  const strip = movers.getByTestId('movers-tabs');
  const last = strip.getByRole('tab', { name: 'Top Freq' });
  await expect(last).toBeAttached();
  const box = (await strip.boundingBox())!;
  expect((await last.boundingBox())!.x + 10, 'cut at first').toBeGreaterThan(box.x + box.width);
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await expect(async () => {
    await page.mouse.wheel(0, 100);
    const at = (await last.boundingBox())!;
    expect(at.x + at.width).toBeLessThanOrEqual(box.x + box.width + 0.5);
  }).toPass({ timeout: 5_000 });
  const at = (await last.boundingBox())!;
  await page.mouse.click(at.x + at.width / 2, at.y + at.height / 2);
  await expect(movers.getByTestId('movers-list')).toHaveAttribute('data-type', 'top-freq');
});

test('the top stocks dialog ranks the day by tab and market, and a date range in History', async ({ page }) => {
  const first = waitForPath(page, '/trade-book/trade-book/top-stocks');
  await page.getByTestId('top-bar').getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').getByRole('button', { name: 'Top Stocks', exact: true }).click();
  const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('top-stocks') });
  await expect(dialog.getByRole('heading', { name: 'Top Stocks' })).toBeVisible();
  expect(await queryOf(first)).toEqual({ p: '0', s: '50', tab: 'net', market: 'RG' });
  await expect(dialog.getByTestId('top-stocks-date')).toHaveText('Dec 16, 2026');
  await expect(dialog.getByRole('tab')).toHaveText(['Net', 'Gross', 'Total']);

  const net = await api<{ buy?: Side; sell?: Side }[]>('/trade-book/trade-book/top-stocks?p=0&s=50&tab=net&market=RG');
  const rows = dialog.getByTestId('top-stock-row');
  await expect(rows.first().getByTestId('top-stock-buy')).toHaveText(net[0]!.buy!.code);
  await expect(rows.first().getByTestId('top-stock-sell')).toHaveText(net[0]!.sell!.code);
  // The table is one Tab stop; the arrow keys walk its codes.
  await expect(rows.locator('[tabindex="0"]')).toHaveCount(1);
  await rows.first().getByTestId('top-stock-buy').focus();
  await page.keyboard.press('ArrowRight');
  await expect(rows.first().getByTestId('top-stock-sell')).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(rows.nth(1).getByTestId('top-stock-sell')).toBeFocused();
  await expect(rows.locator('[tabindex="0"]')).toHaveCount(1);

  const gross = waitForPath(page, '/trade-book/trade-book/top-stocks', (u) => u.searchParams.get('tab') === 'gross');
  await dialog.getByRole('tab', { name: 'Gross' }).click();
  await gross;
  const grossRows = await api<{ buy?: Side }[]>('/trade-book/trade-book/top-stocks?p=0&s=50&tab=gross&market=RG');
  await expect(rows.first().getByTestId('top-stock-buy')).toHaveText(grossRows[0]!.buy!.code);

  // History keeps Total only; "All Market" sends no market.
  const ranged = waitForPath(page, '/analytics/broker/top-stocks', (u) => u.searchParams.get('market') === null);
  await dialog.getByLabel('Mode').selectOption('history');
  await expect(dialog.getByRole('tab')).toHaveText(['Total']);
  await expect(dialog.getByRole('tab', { name: 'Total' })).toHaveAttribute('aria-selected', 'true');
  await dialog.getByLabel('Market').selectOption('');
  expect(await queryOf(ranged)).toEqual({ p: '0', s: '50', start: TODAY, end: TODAY });
  const history = await api<{ code: string }[]>(`/analytics/broker/top-stocks?p=0&s=50&start=${TODAY}&end=${TODAY}`);
  await expect(rows.first().getByTestId('top-stock-code')).toHaveText(history[0]!.code);

  // Back in Intra Day, the market chosen in History is asked with, on the Total tab.
  await dialog.getByLabel('Market').selectOption('NG');
  const nego = waitForPath(page, '/trade-book/trade-book/top-stocks', (u) => u.searchParams.get('market') === 'NG');
  await dialog.getByLabel('Mode').selectOption('');
  expect(await queryOf(nego)).toEqual({ p: '0', s: '50', tab: 'total', market: 'NG' });
  const total = await api<{ buy?: Side }[]>('/trade-book/trade-book/top-stocks?p=0&s=50&tab=total&market=NG');
  await expect(rows.first().getByTestId('top-stock-code')).toHaveText(total[0]!.buy!.code);

  // A code opens the company window on that stock.
  await rows.first().getByTestId('top-stock-code').click();
  await expect(page.getByTestId('company-window').getByTestId('company-code')).toHaveText(total[0]!.buy!.code, { timeout: 20_000 });
});
