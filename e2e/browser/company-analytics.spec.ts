import { expect, test, type BrowserContext, type Locator, type Page } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim } from '../support/market';
import { DEFAULT_START_TIME, startSim, type Sim } from '../support/sim';
import { tabStops } from '../support/workspace';

// The company window's corporate-action, news and financials tabs and the dialogs behind them, against sim.
let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

async function start(page: Page, context: BrowserContext) {
  // The page's today is sim's today, so the calendar and the agenda agree with the announcements.
  await page.clock.setFixedTime(new Date(DEFAULT_START_TIME));
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await openSignedIn(page, sim);
}

const windowTab = (win: Locator, name: string) => win.getByRole('tablist').first().getByRole('tab', { name, exact: true });

/** The top bar's symbol search, then the stock's row: its window opens on the market tab. */
async function openWindow(page: Page, code: string): Promise<Locator> {
  const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
  await search.click();
  await search.fill(code);
  await page.locator(`[data-stock-row="${code}"]`).first().click();
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await expect(win.getByTestId('company-code')).toHaveText(code);
  return win;
}

test('the corporate-action tab lists a company\'s actions by kind, venues as text', async ({ page, context }) => {
  await start(page, context);
  const win = await openWindow(page, 'NSRA');
  await windowTab(win, 'Corp. Action').click();
  const tab = win.getByTestId('company-ca-tab');
  const cards = tab.getByTestId('ca-card');
  await expect(cards).toHaveCount(4);
  // The announcement with a dividend and its meeting shows the dividend.
  await expect(cards.first()).toHaveAttribute('data-member', 'dividend');
  await expect(cards.first()).toContainText('Amount');
  await expect(cards.first()).toContainText('Rp 25.5');
  await expect(cards.first()).toContainText('Dec 21, 2026');

  await tab.getByRole('button', { name: 'Right Issue', exact: true }).click();
  await expect(cards).toHaveCount(1);
  await expect(cards.first()).toContainText('Trading Date');
  await expect(cards.first()).toContainText('5 : 2');

  await tab.getByRole('button', { name: 'Warrant', exact: true }).click();
  await expect(tab.getByTestId('ca-empty')).toContainText('No Corp. Action Available');

  // Another stock: its meeting's venue holds markup, shown as the text it is.
  await page.keyboard.press('Escape');
  await expect(win).toBeHidden();
  await windowTab(await openWindow(page, 'PRWA'), 'Corp. Action').click();
  await tab.getByRole('button', { name: 'RUPS', exact: true }).click();
  await expect(cards).toHaveCount(1);
  await expect(cards.first()).toContainText('<b>Perwira Tower</b> Lt. 3');
  await expect(tab.locator('b')).toHaveCount(0);
});

test('the corporate-action dialog marks agenda days, shows the agenda and the tables by kind', async ({ page, context }) => {
  await start(page, context);
  await page.getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').getByTestId('add-widget-item').filter({ hasText: 'Corp. Action' }).click();
  const dialog = page.getByTestId('ca-dialog');
  await expect(dialog).toBeVisible();
  await expect(dialog.getByTestId('ca-month')).toHaveText('December 2026');
  await expect(dialog.getByTestId('ca-day')).toHaveCount(42);
  await expect(dialog.locator('[data-day="2026-12-16"]')).toHaveAttribute('data-marked', 'true');
  await expect(dialog.locator('[data-day="2026-12-16"]')).toHaveAttribute('aria-pressed', 'true');
  // The days are one Tab stop; the arrow keys move by day and by week.
  const days = dialog.getByRole('group', { name: 'Days' });
  expect(await tabStops(days)).toBe(1);
  await dialog.locator('[data-day="2026-12-16"]').focus();
  await page.keyboard.press('ArrowDown');
  await expect(dialog.locator('[data-day="2026-12-23"]')).toBeFocused();
  await page.keyboard.press('ArrowLeft');
  await expect(dialog.locator('[data-day="2026-12-22"]')).toBeFocused();
  expect(await tabStops(days)).toBe(1);

  // Today's agenda: SMTA's dividend cum date.
  const agenda = dialog.getByTestId('ca-agenda');
  await expect(agenda.getByTestId('ca-agenda-group').first()).toContainText('Dividend');
  await expect(agenda.getByTestId('ca-agenda-row').first()).toContainText('SMTA');
  // 87.75 a share, shown as whole rupiah.
  await expect(agenda.getByTestId('ca-agenda-row').first()).toContainText('Rp 88');
  await expect(agenda.getByTestId('ca-agenda-row').first()).not.toContainText('87.75');

  // A day with a meeting: its venue's markup stays text.
  await dialog.locator('[data-day="2026-12-31"]').click();
  await expect(agenda.getByTestId('ca-agenda-row').filter({ hasText: 'SMTA' })).toContainText('<img src=x onerror=alert(1)>Semesta Hall');
  await expect(agenda.locator('img')).toHaveCount(0);

  // A kind shows its market-wide table and hides the day's highlight.
  await dialog.getByTestId('ca-categories').getByRole('button', { name: 'Dividend', exact: true }).click();
  const table = dialog.getByTestId('ca-type-table');
  await expect(table).toHaveAttribute('data-tab', 'Dividen');
  await expect(table.getByTestId('ca-type-row')).toHaveCount(3);
  await expect(table).toContainText('Payment Date');
  await expect(dialog.locator('[aria-pressed="true"][data-testid="ca-day"]')).toHaveCount(0);

  // Quick steps through the months make one request, for the month finally shown.
  const asked: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/corporate_action/agenda/') && r.url().endsWith('/map')) asked.push(r.url());
  });
  // Clicked in one go, so a loaded machine cannot spread them beyond the delay.
  await dialog.getByRole('button', { name: 'Next month' }).evaluate((b: HTMLElement) => {
    for (let i = 0; i < 3; i++) b.click();
  });
  await expect(dialog.getByTestId('ca-month')).toHaveText('March 2027');
  await expect.poll(() => asked.length).toBe(1);
  expect(asked[0]).toContain('/agenda/2027-03-16/map');

  // Back to a day: the agenda again; a row opens the company window for its code.
  await dialog.getByRole('button', { name: 'Previous month' }).click();
  await dialog.getByRole('button', { name: 'Previous month' }).click();
  await dialog.getByRole('button', { name: 'Previous month' }).click();
  await dialog.locator('[data-day="2026-12-16"]').click();
  await agenda.getByTestId('ca-agenda-row').filter({ hasText: 'SMTA' }).first().click();
  await expect(page.getByTestId('company-window').getByTestId('company-code')).toHaveText('SMTA');
});

test('the news tab pages by the last item, opens only http(s) links and shows markup as text', async ({ page, context }) => {
  await start(page, context);
  const opened: string[] = [];
  await context.route('**://news.vantrel.invalid/**', (route) => {
    opened.push(route.request().url());
    return route.fulfill({ status: 200, contentType: 'text/html', body: '<title>article</title>' });
  });
  const asked: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/analytics/feed')) asked.push(new URL(r.url()).search);
  });
  const win = await openWindow(page, 'BKNU');
  await windowTab(win, 'News').click();
  const tab = win.getByTestId('company-news-tab');
  const cards = tab.getByTestId('company-news-card');
  await expect(cards).toHaveCount(10);
  // The sentinel after the cards asks for the page after the tenth item; that page of 4 is the last.
  // Each page brings a new sentinel, so the one scrolled to may already be gone once the page came.
  await cards.nth(9).scrollIntoViewIfNeeded();
  await expect(async () => {
    await tab.getByTestId('company-news-sentinel').scrollIntoViewIfNeeded({ timeout: 1000 });
    await expect(cards).toHaveCount(14, { timeout: 1000 });
  }).toPass();
  expect(asked[0]).toBe('?keywords=BKNU');
  expect(asked[1]).toMatch(/^\?c=\d+&keywords=BKNU$/);
  expect(asked).toHaveLength(2);

  // Markup in a title and in the content stays text; the item has no link, so it opens in place.
  const marked = cards.filter({ hasText: 'layak dicermati' });
  await expect(marked.getByTestId('news-title')).toHaveText('<img src=x onerror=alert(1)> Analis: <b>BKNU</b> layak dicermati');
  await expect(tab.locator('b, script, img[src="x"]')).toHaveCount(0);
  await marked.click();
  const detail = tab.getByTestId('company-news-detail');
  await expect(detail.getByTestId('news-detail-title')).toContainText('<b>BKNU</b>');
  const content = await detail.getByTestId('news-detail-content').innerText();
  expect(content.split('\n')).toEqual(["Catatan analis <script>alert('feed')</script> tentang prospek BKNU.", 'Baris kedua tetap terpisah.', 'Baris ketiga juga.']);
  await detail.getByRole('button', { name: 'Back' }).click();
  await expect(cards).toHaveCount(14);

  // Links of other schemes are no links: the item's own text shows instead, and nothing opens.
  for (const title of ['rencana penerbitan obligasi', 'perluas layanan digital', 'setujui dividen', 'daftar saham likuid']) {
    await cards.filter({ hasText: title }).click();
    await expect(detail).toBeVisible();
    await detail.getByRole('button', { name: 'Back' }).click();
  }
  expect(context.pages()).toHaveLength(1);

  // An https link opens outside, without a handle back to the page.
  const popup = context.waitForEvent('page');
  await cards.filter({ hasText: 'laba bersih kuartal III' }).click();
  const outside = await popup;
  await expect.poll(() => opened).toContain('https://news.vantrel.invalid/bknu-laba-kuartal-iii');
  expect(await outside.evaluate(() => window.opener)).toBeNull();
});

test('the news widget searches the feed and shows an item without link in its dialog, as text', async ({ page, context }) => {
  await start(page, context);
  await page.getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').locator('[data-key="feed"]').click();
  const widget = page.getByTestId('news-element');
  await expect(widget.getByTestId('news-item').first()).toBeVisible();
  const firstTitle = widget.getByTestId('news-title').first();
  const unfiltered = (await firstTitle.textContent()) ?? '';
  expect(unfiltered).not.toContain('Analis');
  const asked: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/analytics/feed')) asked.push(new URL(r.url()).search);
  });
  await widget.getByTestId('news-search').pressSequentially('rupiah', { delay: 30 });
  await expect(widget.getByTestId('news-item')).toHaveCount(1);
  expect(asked, asked.join(' ')).toEqual(['?q=rupiah']);
  await widget.getByTestId('news-search').fill('analis');
  await expect(widget.getByTestId('news-item')).toContainText(['Analis']);
  await widget.getByTestId('news-item').click();
  const dialog = page.getByTestId('news-detail');
  await expect(dialog.getByTestId('news-detail-title')).toHaveText('<img src=x onerror=alert(1)> Analis: <b>BKNU</b> layak dicermati');
  await expect(dialog.locator('b, img[src="x"]')).toHaveCount(0);
  expect((await dialog.getByTestId('news-detail-content').innerText()).split('\n')).toHaveLength(3);
  await page.keyboard.press('Escape');
  await widget.getByTestId('news-search').fill('');
  // The whole feed drawn again before the click: a click while the list is being replaced is lost.
  await expect(firstTitle).toHaveText(unfiltered);
  // The stock button opens the company window, not the item.
  await widget.getByTestId('news-stock').first().click();
  await expect(page.getByTestId('company-window')).toBeVisible();
});

test('the financials tab shows the five statements yearly and quarterly, as sim publishes them', async ({ page, context }) => {
  await start(page, context);
  const win = await openWindow(page, 'BKNU');
  await windowTab(win, 'Financials').click();
  const panel = win.getByTestId('financials-panel');
  const table = panel.getByTestId('statement-table');
  const yearRow = table.getByTestId('statement-row').first().getByTestId('statement-cell');
  await expect(panel.getByRole('tab', { name: 'Market Info' })).toHaveAttribute('aria-selected', 'true');
  await expect(panel.getByTestId('financials-granularity')).toHaveValue('annually');
  await expect(yearRow).toHaveText(['2021', '2022', '2023', '2024', '2025']);
  await expect(table.getByTestId('statement-row')).toHaveCount(9);
  // The oldest year carries no rank.
  await expect(table.getByTestId('statement-row').nth(6).getByTestId('statement-cell').first()).toHaveText('-');

  await panel.getByTestId('financials-granularity').selectOption('quarterly');
  await expect(yearRow).toHaveCount(8);
  await expect(yearRow.last()).toHaveText('Q3 2026');

  // The balance sheet: every quarter's total asset, abbreviated.
  await panel.getByRole('tab', { name: 'Balance Sheet' }).click();
  await expect(table.getByTestId('statement-row')).toHaveCount(41);
  await expect(table.getByTestId('statement-label').nth(18)).toHaveText('Total Asset');
  const totals = table.getByTestId('statement-row').nth(18).getByTestId('statement-cell');
  await expect(totals).toHaveCount(8);
  for (const cell of await totals.all()) expect(await cell.textContent()).toMatch(/^\s*\d+(\.\d+)? [TBMK]\s*$/);

  for (const [name, rows] of [['Income Statement', 18], ['Cash Flow', 7], ['Financial Ratio', 19]] as const) {
    await panel.getByRole('tab', { name }).click();
    await expect(table.getByTestId('statement-row')).toHaveCount(rows);
    await expect(yearRow).toHaveCount(8);
  }
});

test('a right publishes no statements: the financials tab says so, with no cells and no error', async ({ page, context }) => {
  await start(page, context);
  const win = await openWindow(page, 'BKNU-R');
  await windowTab(win, 'Financials').click();
  const panel = win.getByTestId('financials-panel');
  for (const name of ['Market Info', 'Financial Ratio']) {
    await panel.getByRole('tab', { name }).click();
    await expect(panel.getByTestId('statement-empty')).toHaveText('No financial statements published');
    await expect(panel.getByTestId('statement-cell')).toHaveCount(0);
    await expect(panel.getByRole('button', { name: 'Try Again' })).toHaveCount(0);
  }
  await panel.getByTestId('financials-granularity').selectOption('quarterly');
  await expect(panel.getByTestId('statement-empty')).toBeVisible();
});

test('the Add Widget menu\'s Financials opens the company window on its financials tab without a code', async ({ page, context }) => {
  await start(page, context);
  await page.getByTestId('add-widget-button').click();
  await page.getByTestId('add-widget-panel').locator('[data-key="menu:financial"]').click();
  const win = page.getByTestId('company-window');
  await expect(windowTab(win, 'Financials')).toHaveAttribute('aria-selected', 'true');
  await win.getByRole('textbox', { name: 'Stock code' }).fill('KSMA');
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('statement-table').getByTestId('statement-row').first().getByTestId('statement-cell')).toHaveCount(5);
});
