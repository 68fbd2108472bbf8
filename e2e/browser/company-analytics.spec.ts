import { expect, test, type BrowserContext, type Locator, type Page } from '@playwright/test';
import { MARKET_STATUS, routeAllToSim, signIn } from '../support/market';
import { DEFAULT_START_TIME, startSim, type Sim } from '../support/sim';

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
  await signIn(page, sim);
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

  // Today's agenda: SMTA's dividend cum date.
  const agenda = dialog.getByTestId('ca-agenda');
  await expect(agenda.getByTestId('ca-agenda-group').first()).toContainText('Dividend');
  await expect(agenda.getByTestId('ca-agenda-row').first()).toContainText('SMTA');
  await expect(agenda.getByTestId('ca-agenda-row').first()).toContainText('Rp 87.75');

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
