import { expect, test, type Page } from '../support/test';
import { MARKET_STATUS, openSignedIn, routeAllToSim, unlockTrading } from '../support/market';
import { DEMO_USERS, startSim, type Sim } from '../support/sim';

// agus holds 1,500 units of BKNU-R, whose exercise offer (800 a unit) is open at the start time.
const USER = DEMO_USERS.fastTradeVip;
let sim: Sim;

test.afterEach(async () => {
  await sim?.stop();
});

interface Balance {
  cash: number;
  rdnCash: number;
}
const balance = async () =>
  (await sim.control<{ balance: Balance }>('GET', `/portfolio/state?username=${USER.username}`)).body.data!.balance;

async function openCash(page: Page, entry: 'Deposit' | 'Withdrawal') {
  await page.getByRole('button', { name: 'Profile menu' }).click();
  await page.getByTestId('profile-menu').getByRole('button', { name: entry }).click();
  const modal = page.getByTestId('cash-modal');
  await expect(modal).toBeVisible();
  return modal;
}

test('a withdrawal lowers the cash and shows in the history, processed when the clock moves; a credited deposit shows', async ({ page, context }) => {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await openSignedIn(page, sim, USER);
  await unlockTrading(page, USER);
  const before = await balance();

  const modal = await openCash(page, 'Deposit');
  await expect(modal.getByTestId('rdn-number')).toHaveText('5270034567');
  await expect(modal.getByTestId('cash-history-empty')).toContainText('No History Found');
  const methods = modal.getByTestId('deposit-method');
  await methods.first().getByRole('button').click();
  await expect(modal.getByTestId('deposit-steps')).toContainText('Masukkan nomor rekening RDN 5270034567.');
  await methods.nth(1).getByRole('button').click();
  await expect(modal.getByTestId('deposit-steps')).toHaveCount(1);
  await expect(modal.getByTestId('deposit-steps')).toContainText('Transfer antar bank');

  await modal.getByRole('tab', { name: 'Withdrawal' }).click();
  const form = modal.getByTestId('withdrawal-form');
  await expect(form.getByTestId('withdrawable')).toHaveText(`Rp ${(before.rdnCash - 6_500).toLocaleString('en-US')}`);
  const amount = form.getByRole('spinbutton', { name: 'Amount' });
  const submit = form.getByRole('button', { name: 'Submit' });
  await amount.fill('250000.5');
  await expect(form.getByTestId('amount-error')).toHaveText('Enter the amount in whole rupiah, without decimals.');
  await expect(submit).toBeDisabled();
  await amount.fill('250000');
  await expect(submit).toBeEnabled();
  await sim.delay({ ms: 2000, path: '/portfolio/cash/withdrawal', method: 'POST' });
  await submit.click();
  // The cash dialog stays while the request is on its way.
  await page.keyboard.press('Escape');
  await expect(modal).toBeVisible();
  await expect(page.getByText('Successfully send withdrawal request')).toBeVisible();
  await sim.delay({ ms: 0, path: '/portfolio/cash/withdrawal', method: 'POST' });
  await expect(amount).toHaveValue('');
  expect(await balance()).toMatchObject({ cash: before.cash - 256_500, rdnCash: before.rdnCash - 256_500 });

  const rows = modal.getByTestId('cash-history-row');
  await expect(rows).toHaveCount(1);
  await expect(rows.first()).toContainText('Withdrawal');
  await expect(rows.first().getByTestId('cash-history-amount')).toHaveText('Rp 250,000');
  await expect(rows.first().getByTestId('cash-history-status')).toHaveText('PROC');
  // The balance frame brings the lower figure to the form.
  await expect(form.getByTestId('withdrawable')).toHaveText(`Rp ${(before.rdnCash - 256_500 - 6_500).toLocaleString('en-US')}`);

  expect((await sim.control('POST', '/cash/deposit', { username: USER.username, amount: 1_000_000 })).status).toBe(200);
  await sim.control('POST', '/clock', { advance: 600 });
  const history = modal.getByTestId('cash-history');
  await history.getByRole('tab', { name: 'Deposit' }).click();
  await expect(rows).toHaveCount(1);
  await expect(rows.first()).toContainText('Deposit');
  await expect(rows.first().getByTestId('cash-history-amount')).toHaveText('Rp 1,000,000');
  await history.getByRole('tab', { name: 'Withdraw' }).click();
  await expect(rows.first().getByTestId('cash-history-status')).toHaveText('DONE');
  await history.getByRole('tab', { name: 'All' }).click();
  await expect(rows).toHaveCount(2);

  // After a trade the cash carries cents: the heading and "Withdraw All" give whole rupiah the form takes.
  await sim.control('POST', '/portfolio/account', { username: USER.username, cash: 1_234_567.89 });
  await expect(form.getByTestId('withdrawable')).toHaveText('Rp 1,228,067');
  await form.getByRole('button', { name: 'Withdraw All' }).click();
  await expect(amount).toHaveValue('1228067');
  await expect(form.getByTestId('amount-error')).toHaveCount(0);
  await expect(submit).toBeEnabled();
});

test('an exercise is placed from the position detail and then amended from the same form', async ({ page, context }) => {
  sim = await startSim({ port: 0, marketStatus: MARKET_STATUS.FIRST_SESSION, extraArgs: ['--market-interval', '0'] });
  await routeAllToSim(context, sim);
  await openSignedIn(page, sim, USER);
  await unlockTrading(page, USER);

  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await win.getByRole('textbox', { name: 'Stock code' }).fill('BKNU');
  await page.keyboard.press('Enter');
  const card = win.getByTestId('company-portfolio-card');
  await card.getByRole('tab', { name: 'Portfolio' }).click();
  await card.locator('[data-testid="position-row"][data-code="BKNU-R"]').click();
  const detail = page.getByRole('dialog').filter({ hasText: 'Portfolio Detail' });
  await expect(detail.getByTestId('exercise-details')).toContainText('800');
  await detail.getByRole('button', { name: 'Exercise' }).click();

  const form = page.getByTestId('exercise-form');
  await expect(form.getByTestId('exercise-held')).toHaveText('1,500');
  const exercise = form.getByRole('button', { name: 'Exercise' });
  await expect(exercise).toBeDisabled();
  const qty = form.getByRole('textbox').or(form.getByRole('spinbutton')).first();
  await qty.fill('500');
  await qty.press('Tab');
  await expect(form.getByTestId('exercise-amount')).toHaveText('Rp 400,000');
  await exercise.click();
  const confirm = page.getByTestId('exercise-confirm');
  await expect(confirm.getByTestId('confirm-qty')).toHaveText('500 lbr');
  const posted = page.waitForRequest((r) => r.url().endsWith('/api/portfolio/exercise') && r.method() === 'POST');
  await sim.delay({ ms: 2000, path: '/portfolio/exercise', method: 'POST' });
  await confirm.getByRole('button', { name: 'Submit' }).click();
  // While the request runs the confirmation stays: Cancel and Close wait, Escape does nothing.
  await expect(confirm.getByRole('button', { name: 'Cancel' })).toBeDisabled();
  await expect(page.getByRole('dialog').filter({ has: confirm }).getByRole('button', { name: 'Close' })).toBeDisabled();
  await page.keyboard.press('Escape');
  await expect(confirm).toBeVisible();
  expect((await posted).postDataJSON()).toEqual({
    accNo: '1000557',
    email: 'agus.wijaya@mail.example',
    codeId: 1,
    orderPrice: 800,
    orderQty: 500,
    orderTotal: 400_000,
  });
  await expect(confirm).toHaveCount(0);
  await sim.delay({ ms: 0, path: '/portfolio/exercise', method: 'POST' });
  // Its success closed the confirmation itself, not the form beneath.
  await expect(form).toBeVisible();

  // The placed request comes back with the offer: the form shows it, and the next request amends it.
  await expect(qty).toHaveValue('500');
  await expect(exercise).toBeDisabled();
  await qty.fill('600');
  await qty.press('Tab');
  await exercise.click();
  const amended = page.waitForRequest((r) => /\/api\/portfolio\/exercise\/\d+$/.test(r.url()) && r.method() === 'PUT');
  await confirm.getByRole('button', { name: 'Amend' }).click();
  const put = await amended;
  expect(put.postDataJSON()).toEqual({ orderId: Number(put.url().split('/').pop()), orderQty: 600, orderTotal: 480_000 });
  await expect(confirm).toHaveCount(0);
  await expect(qty).toHaveValue('600');
});
