// Money views when the back end says no: a refused withdrawal, a refused exercise, a history that does not
// load; and hidden amounts that stay hidden while prices move.
import { expect, test, type Locator, type Page } from '../support/test';
import { companyPortfolioCard, countRequests, MARKET_STATUS, openSignedIn, unlockTrading } from '../support/market';
import { DEMO_USERS, useRoutedSim } from '../support/sim';
import { apiToken } from '../support/workspaces';

// agus holds 1,500 units of BKNU-R, whose exercise offer (800 a unit) is open at the start time.
const USER = DEMO_USERS.fastTradeVip;
const sim = useRoutedSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });

interface Balance {
  cash: number;
  rdnCash: number;
}
const balanceOf = async (username: string) =>
  (await sim.control<{ balance: Balance }>('GET', `/portfolio/state?username=${username}`)).body.data!.balance;

const topToasts = (page: Page) => page.locator('[data-toast-stack="top"]');
const cornerToasts = (page: Page) => page.locator('[data-toast-stack="topRight"]');

async function openCash(page: Page, entry: 'Deposit' | 'Withdrawal'): Promise<Locator> {
  await page.getByRole('button', { name: 'Profile menu' }).click();
  await page.getByTestId('profile-menu').getByRole('button', { name: entry }).click();
  const modal = page.getByTestId('cash-modal');
  await expect(modal).toBeVisible();
  return modal;
}

test('a refused withdrawal keeps the amount and the money, with the reason at the top; the retry goes through', async ({ page }) => {
  await openSignedIn(page, sim, USER);
  await unlockTrading(page, USER);
  const before = await balanceOf(USER.username);
  const modal = await openCash(page, 'Withdrawal');
  const form = modal.getByTestId('withdrawal-form');
  const amount = form.getByRole('spinbutton', { name: 'Amount' });
  await amount.fill('125000');
  await sim.force({ path: '/portfolio/cash/withdrawal', method: 'POST', status: 400, message: 'Withdrawals are closed for today' });
  await form.getByRole('button', { name: 'Submit' }).click();
  await expect(topToasts(page).getByText('Withdrawals are closed for today')).toBeVisible();
  await expect(page.getByText('Successfully send withdrawal request')).toHaveCount(0);
  await expect(amount).toHaveValue('125000');
  await expect(form.getByRole('button', { name: 'Submit' })).toBeEnabled();
  expect(await balanceOf(USER.username)).toMatchObject({ cash: before.cash, rdnCash: before.rdnCash });
  await expect(modal.getByTestId('cash-history-row')).toHaveCount(0);

  // Nothing is tried again by itself; the user's second press is the only one that sends.
  await form.getByRole('button', { name: 'Submit' }).click();
  await expect(page.getByText('Successfully send withdrawal request')).toBeVisible();
  await expect(amount).toHaveValue('');
  await expect(modal.getByTestId('cash-history-row')).toHaveCount(1);
  expect(await balanceOf(USER.username)).toMatchObject({ cash: before.cash - 131_500 });
});

test('a history that fails to load says why and shows the empty list; the next tab loads again', async ({ page }) => {
  await openSignedIn(page, sim, USER);
  await unlockTrading(page, USER);
  await sim.control('POST', '/cash/deposit', { username: USER.username, amount: 2_000_000 });
  await sim.force({ path: '/portfolio/cash/history', method: 'GET', status: 500, message: 'History is resting' });
  const modal = await openCash(page, 'Deposit');
  await expect(cornerToasts(page).getByText('History is resting')).toBeVisible();
  await expect(modal.getByTestId('cash-history-empty')).toContainText('No History Found');
  await expect(modal.getByTestId('cash-history-row')).toHaveCount(0);

  const history = modal.getByTestId('cash-history');
  await history.getByRole('tab', { name: 'Deposit' }).click();
  await expect(modal.getByTestId('cash-history-row')).toHaveCount(1);
  await expect(modal.getByTestId('cash-history-row').first().getByTestId('cash-history-amount')).toHaveText('Rp 2,000,000');
});

/** The exercise form of BKNU-R, opened from its position detail in the company window, with 300 units entered. */
async function exerciseForm(page: Page): Promise<{ form: Locator; qty: Locator }> {
  await openSignedIn(page, sim, USER);
  await unlockTrading(page, USER);
  const card = await companyPortfolioCard(page, 'BKNU');
  await card.locator('[data-testid="position-row"][data-code="BKNU-R"]').click();
  const detail = page.getByRole('dialog').filter({ hasText: 'Portfolio Detail' });
  await detail.getByRole('button', { name: 'Exercise' }).click();
  const form = page.getByTestId('exercise-form');
  const qty = form.getByRole('textbox').or(form.getByRole('spinbutton')).first();
  await qty.fill('300');
  await qty.press('Tab');
  return { form, qty };
}

test('a refused exercise keeps its confirmation open with the reason; Cancel leaves the offer unplaced', async ({ page }) => {
  const { form, qty } = await exerciseForm(page);
  await form.getByRole('button', { name: 'Exercise' }).click();
  const confirm = page.getByTestId('exercise-confirm');
  await expect(confirm.getByTestId('confirm-qty')).toHaveText('300 lbr');
  await sim.force({ path: '/portfolio/exercise', method: 'POST', status: 400, message: 'Exercise period is under review' });
  await confirm.getByRole('button', { name: 'Submit' }).click();
  await expect(topToasts(page).getByText('Exercise period is under review')).toBeVisible();
  await expect(confirm).toBeVisible();
  await expect(confirm.getByRole('button', { name: 'Submit' })).toBeEnabled();
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await expect(confirm).toHaveCount(0);
  // The form is as it was: a new request, not an amendment.
  await expect(qty).toHaveValue('300');
  await form.getByRole('button', { name: 'Exercise' }).click();
  await expect(confirm.getByRole('button', { name: 'Submit' })).toBeVisible();
  await expect(confirm.getByRole('button', { name: 'Amend' })).toHaveCount(0);
});

test('Enter pressed twice on "Exercise" opens one confirmation, and its Submit posts once', async ({ page }) => {
  const { form } = await exerciseForm(page);
  const posts = countRequests(page, 'POST', /\/portfolio\/exercise$/);
  await form.getByRole('button', { name: 'Exercise' }).focus();
  await page.keyboard.press('Enter');
  const confirm = page.getByTestId('exercise-confirm');
  await expect(confirm.getByTestId('confirm-qty')).toHaveText('300 lbr');
  await page.keyboard.press('Enter');
  await expect(confirm.getByRole('button', { name: 'Submit' })).toBeVisible();
  await expect(confirm).toHaveCount(1);
  await confirm.getByRole('button', { name: 'Submit' }).click();
  await expect(confirm).toHaveCount(0);
  await expect(form.getByRole('button', { name: 'Exercise' })).toBeDisabled();
  expect(posts).toEqual(['POST /api/portfolio/exercise']);
});

const SURFACES = [
  {
    name: 'split rows of the portfolio page',
    open: async (page: Page, code: string) => {
      await page.getByTestId('side-bar').getByRole('button', { name: 'Portfolio' }).click();
      const view = page.getByTestId('portfolio-page');
      await view.locator('[data-testid="side-drawer"][data-side="right"]').getByTestId('side-drawer-fold').click();
      await expect(view).toHaveAttribute('data-split', 'true');
      return { row: view.locator(`[data-testid="position-row"][data-code="${code}"]`), cards: view.getByTestId('summary-value') };
    },
  },
  {
    name: "compact rows of the company window's portfolio card",
    open: async (page: Page, code: string) => {
      const card = await companyPortfolioCard(page, code);
      return { row: card.locator(`[data-testid="position-row"][data-code="${code}"]`), cards: card.getByTestId('summary-card').locator('[data-masked]') };
    },
  },
];

for (const surface of SURFACES) {
  test(`with amounts hidden, price moves redraw the ${surface.name} and their money figures stay masked`, async ({ page }) => {
    const user = DEMO_USERS.user;
    const token = await apiToken(sim, user);
    const headers = { 'Content-Type': 'application/json', 'X-HEADER': 't', Authorization: `Bearer ${token}` };
    const current = await (await fetch(`${sim.baseUrl}/api/workspace/settings`, { headers })).json();
    const saved = await fetch(`${sim.baseUrl}/api/workspace/settings`, { method: 'PUT', headers, body: JSON.stringify({ ...current.data, hideAmount: true }) });
    expect(saved.status).toBe(200);
    const held = (await sim.control<{ positions: { code: string; avgPrice: number }[] }>('GET', `/portfolio/state?username=${user.username}`)).body
      .data!.positions[0]!;
    const quote = await (await fetch(`${sim.baseUrl}/api/catalog/company/${held.code}/price`, { headers })).json();
    const start = Number(quote.data.current);

    await openSignedIn(page, sim, user);
    await page.setViewportSize({ width: 1600, height: 900 });
    await unlockTrading(page, user);
    const { row, cards } = await surface.open(page, held.code);
    const figures = row.locator('span.inline-block');
    await expect(figures.first()).toBeVisible();
    expect(await figures.count()).toBeGreaterThanOrEqual(6);
    expect(await cards.count()).toBeGreaterThanOrEqual(3);
    const allMasked = async () => {
      // A figure drawn in a price colour carries its own class list; only those of the compact row's price do.
      const shown = await figures.evaluateAll((nodes) => nodes.map((n) => ({ masked: n.classList.contains('masked-amount-gradient'), toned: /text-(success|error)/.test(n.className) })));
      expect(shown.filter((f) => !f.toned).length).toBeGreaterThanOrEqual(5);
      for (const f of shown.filter((f) => !f.toned)) expect(f.masked).toBe(true);
      for (const card of await cards.all()) await expect(card).toHaveClass(/masked-amount-gradient/);
    };
    await expect.poll(async () => (await figures.evaluateAll((nodes) => nodes.every((n) => n.classList.contains('masked-amount-gradient') || /text-(success|error)/.test(n.className))))).toBe(true);
    await allMasked();
    await expect(row.getByTestId('pnl-percent')).not.toHaveClass(/masked-amount-gradient/);

    // Moves that keep the price above the average price.
    const texts = async () => (await figures.allTextContents()).join('|');
    for (const ticks of [2, 4]) {
      const before = await texts();
      await sim.control('POST', '/market/price', { code: held.code, price: priceAbove(start, held.avgPrice, ticks) });
      await expect.poll(texts).not.toBe(before);
      await allMasked();
    }
  });
}

// The exchange's price steps (a price on a band's bound steps up with the next band's step).
const step = (price: number) => {
  for (const [bound, size] of [[200, 1], [500, 2], [2000, 5], [5000, 10]] as const) if (price < bound) return size;
  return 25;
};
/** A price some ticks above both the start and the average price. */
function priceAbove(start: number, avgPrice: number, ticks: number): number {
  let p = Math.max(start, Math.ceil(avgPrice));
  // Onto the grid first.
  while (p % step(p) !== 0) p += 1;
  for (let i = 0; i < ticks; i++) p += step(p);
  return p;
}
