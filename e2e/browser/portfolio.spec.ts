import { expect, test, type Page } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim, unlockTrading } from '../support/market';
import { DEMO_USERS, startSim, type Sim } from '../support/sim';

// budi holds three stocks in the seed; the market moves only when stepped.
const USER = DEMO_USERS.user.username;
let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

interface SimPosition {
  code: string;
  total: number;
  available: number;
  avgPrice: number;
}
const positions = async () =>
  (await sim.control<{ positions: SimPosition[] }>('GET', `/portfolio/state?username=${USER}`)).body.data!.positions;

async function portfolioCard(page: Page) {
  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await win.getByRole('textbox', { name: 'Stock code' }).fill('BKNU');
  await page.keyboard.press('Enter');
  const card = win.getByTestId('company-portfolio-card');
  await card.getByRole('tab', { name: 'Portfolio' }).click();
  return card;
}

test("the company window's portfolio card lists the account's positions; a row opens its detail and the menu trades it", async ({ page, context }) => {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await openSignedIn(page, sim);
  await unlockTrading(page);
  const held = await positions();
  expect(held.length).toBe(3);

  const card = await portfolioCard(page);
  const rows = card.getByTestId('position-row');
  await expect(rows).toHaveCount(held.length);
  // The store's order, each with its lots.
  for (const [i, p] of held.entries()) {
    await expect(rows.nth(i)).toHaveAttribute('data-code', p.code);
    await expect(rows.nth(i)).toContainText(String(p.total / 100));
  }
  await expect(card.getByTestId('summary-card').first()).toContainText('Cash Balance');

  const first = held[0]!;
  await rows.first().click();
  const detail = page.getByRole('dialog').filter({ hasText: 'Portfolio Detail' });
  await expect(detail).toBeVisible();
  await expect(detail.getByTestId('detail-row').first()).toHaveText(new RegExp(`Balance Shares\\s*${first.total / 100}`));
  await expect(detail.getByTestId('detail-row').nth(1)).toHaveText(new RegExp(`Available Shares\\s*${Math.floor(first.available / 100)}`));
  await expect(detail.getByTestId('exercise-details')).toHaveCount(0);
  await expect(detail.getByTestId('detail-actions').getByRole('button')).toHaveText(['Buy', 'Sell']);
  // Escape closes only the detail; the company window stays.
  await page.keyboard.press('Escape');
  await expect(detail).toHaveCount(0);
  await expect(page.getByTestId('company-window')).toBeVisible();

  await rows.first().click({ button: 'right' });
  const menu = page.getByRole('menu');
  await expect(menu.getByRole('menuitem')).toHaveText(['View Stock Details', 'Portfolio Detail', `Sell ${first.code}`, `Buy ${first.code}`]);
  await menu.getByRole('menuitem', { name: `Buy ${first.code}` }).click();
  // The stock window of the held code opens above, on its order tab.
  const top = page.getByTestId('company-window').last();
  await expect(page.getByTestId('company-window')).toHaveCount(2);
  await expect(top.getByTestId('company-code')).toHaveText(first.code);
  await expect(top.getByTestId('order-form')).toBeVisible();
});
