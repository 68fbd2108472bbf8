import { expect, test, type Locator, type Page } from '../support/test';
import { routeAllToSim, sendSignIn, signIn } from '../support/market';
import { DEMO_USERS, startSim, type Sim } from '../support/sim';
import { apiToken } from '../support/workspaces';

const USER = DEMO_USERS.user;
let sim: Sim;

test.beforeAll(async () => {
  sim = await startSim({ port: 0 });
});

test.afterAll(async () => {
  await sim?.stop();
});

test.beforeEach(async ({ context, page }) => {
  await sim.reset();
  await routeAllToSim(context, sim);
  await signIn(page, sim, USER);
});

const dialog = (page: Page) => page.getByTestId('settings-dialog');
const menu = (page: Page) => dialog(page).getByTestId('settings-menu');
const settingsPage = (page: Page) => dialog(page).getByTestId('settings-page');
const row = (scope: Locator, label: string) => scope.locator('div.h-10').filter({ has: scope.page().getByText(label, { exact: true }) });

async function openSettings(page: Page): Promise<void> {
  await page.getByTestId('side-bar').getByRole('button', { name: 'Settings' }).click();
  await expect(dialog(page)).toBeVisible();
  await expect(settingsPage(page).getByTestId('account-page')).toBeVisible();
}

interface Detail {
  username: string;
  accountNumber: string;
  sid: string;
  sre: string;
  email: string;
  phone: string;
  rdn: { name: string; acctNum: string };
  personal: { name: string; acctNum: string };
}

test('the settings dialog: account, detail, general theme, contact, FAQs, and its menu rules', async ({ page, context }) => {
  await openSettings(page);
  const account = settingsPage(page).getByTestId('account-page');
  await expect(row(account, 'Display Name')).toContainText('Budi');
  await expect(dialog(page).getByTestId('settings-user')).toContainText('Budi');

  // "Update Account Data" does nothing when clicked.
  await account.getByText('Update Account Data').click();
  await expect(account).toBeVisible();

  const answer = page.waitForResponse((r) => r.url().endsWith('/api/identity/user-detail'));
  await row(account, 'Detail Account').click();
  const detail = ((await (await answer).json()) as { data: Detail }).data;
  const detailPage = settingsPage(page).getByTestId('account-detail-page');
  await expect(detailPage).toHaveAttribute('aria-busy', 'false');
  const expected: [string, string][] = [
    ['Username', detail.username],
    ['Customer Number', detail.accountNumber],
    ['SID', detail.sid],
    ['SRE', detail.sre],
    ['Email', detail.email],
    ['Phone', detail.phone],
    ['RDN Bank', detail.rdn.name],
    ['RDN Bank Account', detail.rdn.acctNum],
    ['Personal Bank', detail.personal.name],
    ['Personal Bank Account', detail.personal.acctNum],
  ];
  for (const [label, value] of expected) {
    expect(value, label).not.toBe('');
    await expect(row(detailPage, label), label).toContainText(value);
  }
  // Clicking the selected entry again goes back to the account list.
  await menu(page).getByRole('button', { name: 'Account' }).click();
  await expect(settingsPage(page).getByTestId('account-page')).toBeVisible();

  // General: the theme changes the document at once.
  await menu(page).getByRole('button', { name: 'General' }).click();
  const theme = settingsPage(page).getByRole('combobox', { name: 'Theme' });
  await theme.selectOption('light');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
  await theme.selectOption('black');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'black');
  await theme.selectOption('dark');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');

  await menu(page).getByRole('button', { name: 'Trading Preferences' }).click();
  await expect(settingsPage(page)).toHaveAttribute('data-page', 'trading');

  await menu(page).getByRole('button', { name: 'Contact Us' }).click();
  const contact = settingsPage(page).getByTestId('contact-page');
  await expect(contact.getByText('Email Address')).toBeVisible();
  await expect(contact.getByRole('link', { name: /0811/ })).toBeVisible();
  await expect(contact.getByText('Office Address')).toBeVisible();

  // FAQs opens outside and the page stays.
  await context.route('https://corp.vantrel.example/**', (route) => route.fulfill({ contentType: 'text/plain', body: 'FAQ' }));
  const popup = context.waitForEvent('page');
  await menu(page).getByRole('button', { name: 'FAQs' }).click();
  const faq = await popup;
  await faq.waitForLoadState();
  expect(faq.url()).toBe('https://corp.vantrel.example/pertanyaan-umum');
  await faq.close();
  await expect(settingsPage(page)).toHaveAttribute('data-page', 'contact');
  await expect(menu(page).getByRole('button', { name: 'Contact Us' })).toHaveAttribute('aria-current', 'page');

  await dialog(page).getByRole('button', { name: 'Close' }).click();
  await expect(dialog(page)).toBeHidden();

  // The profile menu's "My Profile" opens it too, on the account page again.
  await page.getByRole('button', { name: 'Profile menu' }).click();
  await page.getByTestId('profile-menu').getByRole('button', { name: 'My Profile' }).click();
  await expect(settingsPage(page).getByTestId('account-page')).toBeVisible();
});

test('the user detail: a failure shows its message; leaving before the answer shows nothing', async ({ page }) => {
  await openSettings(page);
  const toasts = page.locator('[role="alert"]');

  await sim.force({ path: '/identity/user-detail', status: 500, message: 'Detail unavailable' });
  await row(settingsPage(page), 'Detail Account').click();
  await expect(toasts.filter({ hasText: 'Detail unavailable' })).toBeVisible();
  await settingsPage(page).getByRole('button', { name: 'Back' }).click();
  await expect(toasts).toHaveCount(0, { timeout: 5_000 });

  await sim.delay({ ms: 1500, path: '/identity/user-detail' });
  await sim.force({ path: '/identity/user-detail', status: 500, message: 'Too late' });
  await row(settingsPage(page), 'Detail Account').click();
  await expect(settingsPage(page).getByTestId('account-detail-page')).toHaveAttribute('aria-busy', 'true');
  await settingsPage(page).getByRole('button', { name: 'Back' }).click();
  await page.waitForTimeout(2500);
  await expect(page.getByText('Too late')).toHaveCount(0);
});

async function fillPasswordForm(page: Page, current: string, next: string): Promise<void> {
  const form = settingsPage(page).getByTestId('change-password-page');
  await form.getByPlaceholder('Enter your Current Password').fill(current);
  await form.getByPlaceholder('Enter New Password', { exact: true }).fill(next);
  await form.getByPlaceholder('Re-enter New Password').fill(next);
  await form.getByRole('button', { name: 'Submit' }).click();
}

test('change the password, then sign in with the new one', async ({ page }) => {
  const NEW_PASSWORD = 'Lain#2026x';
  await openSettings(page);
  await row(settingsPage(page), 'Change Password').click();

  // A refusal shows the server's reason and keeps the form.
  await fillPasswordForm(page, 'Wrong@2025', NEW_PASSWORD);
  await expect(page.locator('[role="alert"]').filter({ hasText: 'Current password is incorrect' })).toBeVisible();
  await expect(settingsPage(page).getByTestId('change-password-page')).toBeVisible();

  await fillPasswordForm(page, USER.password, NEW_PASSWORD);
  await expect(page.getByText('Successfully change your password')).toBeVisible();
  await expect(settingsPage(page).getByTestId('account-page')).toBeVisible();

  // Exit signs out; the old password no longer works and the new one does.
  await dialog(page).getByRole('button', { name: 'Exit' }).click();
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible({ timeout: 10_000 });
  await sendSignIn(page, USER.username, USER.password);
  await expect(page.locator('[role="alert"]').filter({ hasText: 'Invalid username or password' })).toBeVisible();
  await page.getByPlaceholder('Enter your password').fill(NEW_PASSWORD);
  await page.getByRole('button', { name: 'Login', exact: true }).click();
  await expect(page.getByTestId('main-layout')).toBeVisible();
});

async function typePinStep(page: Page, pin: string, button: 'Continue' | 'Save'): Promise<void> {
  await page.keyboard.type(pin);
  await settingsPage(page).getByRole('button', { name: button }).click();
}

test('change the trading PIN, then start trading with the new one', async ({ page }) => {
  const NEW_PIN = '654321';
  await openSettings(page);
  await row(settingsPage(page), 'Change Trading PIN').click();
  const pinPage = settingsPage(page);
  await expect(pinPage.getByText('Current Trading PIN')).toBeVisible();

  // A wrong current PIN is refused with the server's reason and starts the steps again.
  await typePinStep(page, '111111', 'Continue');
  await typePinStep(page, NEW_PIN, 'Continue');
  await typePinStep(page, NEW_PIN, 'Save');
  await expect(pinPage.locator('[data-change-pin-error]')).toHaveText('Invalid PIN');
  await expect(pinPage.getByText('Current Trading PIN')).toBeVisible();

  await typePinStep(page, USER.pin, 'Continue');
  await typePinStep(page, NEW_PIN, 'Continue');
  await page.keyboard.type('654320');
  await expect(pinPage.getByRole('button', { name: 'Save' })).toBeDisabled();
  await page.keyboard.press('Backspace');
  await typePinStep(page, '1', 'Save');
  await expect(page.getByText('Successfully change your password')).toBeVisible();
  await expect(settingsPage(page).getByTestId('account-page')).toBeVisible();
  await dialog(page).getByRole('button', { name: 'Close' }).click();

  await page.getByTestId('top-bar').getByRole('button', { name: 'Start Trading' }).click();
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await page.keyboard.type(USER.pin);
  await page.keyboard.press('Enter');
  await expect(page.getByText('Invalid PIN')).toBeVisible();
  await page.keyboard.type(NEW_PIN);
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' })).toBeVisible({ timeout: 10_000 });
});

test.describe('trading preferences reach the server', () => {
  const settingsOnServer = async (token: string) => {
    const res = await fetch(`${sim.baseUrl}/api/workspace/settings`, { headers: { 'X-HEADER': 't', Authorization: `Bearer ${token}` } });
    expect(res.status).toBe(200);
    return ((await res.json()) as { data: Record<string, unknown> }).data;
  };
  const preferences = async (page: Page) => {
    await openSettings(page);
    await menu(page).getByRole('button', { name: 'Trading Preferences' }).click();
    return settingsPage(page).getByTestId('trading-preferences');
  };

  test('two pages of one user change two different preferences, and both are on the server', async ({ page, context }) => {
    const token = await apiToken(sim, USER);
    // Both pages hold the record before either changes anything.
    const second = await context.newPage();
    await signIn(second, sim, USER);
    const first = await preferences(page);
    const other = await preferences(second);

    const hide = first.getByRole('checkbox', { name: 'Hide Portfolio Amount' });
    await hide.click();
    await expect(hide).toBeChecked();
    await expect.poll(async () => (await settingsOnServer(token)).hideAmount, { timeout: 5000 }).toBe(true);

    const sound = other.getByRole('checkbox', { name: 'Order Open Sound' });
    await expect(sound).toBeChecked();
    await sound.click();
    await expect(sound).not.toBeChecked();
    await expect.poll(async () => (await settingsOnServer(token)).disableTradeAudio, { timeout: 5000 }).toBe(true);
    expect((await settingsOnServer(token)).hideAmount).toBe(true);
    // The page that saved last shows the other's change too.
    await expect(other.getByRole('checkbox', { name: 'Hide Portfolio Amount' })).toBeChecked();
  });

  test('a sign-out while a preference is not saved asks first: staying keeps the session, leaving signs out', async ({ page }) => {
    const token = await apiToken(sim, USER);
    const prefs = await preferences(page);
    await sim.force({ path: '/workspace/settings', method: 'PUT', status: 500, message: 'Database down', count: 50 });
    await prefs.getByRole('checkbox', { name: 'Hide Portfolio Amount' }).click();
    await expect(page.getByTestId('preferences-not-saved').first()).toBeVisible();
    const exit = dialog(page).getByRole('button', { name: 'Exit' });
    const asked = page.getByRole('dialog').filter({ hasText: 'Changes not saved' });
    await exit.click();
    await asked.getByRole('button', { name: 'Stay Signed In' }).click();
    await expect(page.getByText('Some of your changes could not be saved, so you are still signed in. Please try again.')).toBeVisible();
    await expect(page.getByTestId('main-layout')).toBeVisible();
    expect((await settingsOnServer(token)).hideAmount).toBe(false);
    await exit.click();
    await asked.getByRole('button', { name: 'Sign Out Anyway' }).click();
    await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible({ timeout: 15_000 });
  });

  test('a preference refused with an expired session is kept over the "Session Expired" reload and saved after it', async ({ page }) => {
    const token = await apiToken(sim, USER);
    const prefs = await preferences(page);
    await sim.force({ path: '/workspace/settings', method: 'PUT', status: 401, message: 'Unauthorized' });
    await prefs.getByRole('checkbox', { name: 'Hide Portfolio Amount' }).click();
    const expired = page.getByRole('dialog').filter({ hasText: 'Session Expired' });
    await expired.getByRole('button', { name: 'Login' }).click();
    await expect(page.getByTestId('main-layout')).toBeVisible({ timeout: 15_000 });
    await expect.poll(async () => (await settingsOnServer(token)).hideAmount, { timeout: 8000 }).toBe(true);
  });

  test('a refused preference save shows "Preferences not saved" and is sent again without further action', async ({ page }) => {
    const token = await apiToken(sim, USER);
    const prefs = await preferences(page);
    await sim.force({ path: '/workspace/settings', method: 'PUT', status: 500, message: 'Database down' });
    const hide = prefs.getByRole('checkbox', { name: 'Hide Portfolio Amount' });
    const refused = page.waitForResponse((r) => r.request().method() === 'PUT' && r.url().endsWith('/api/workspace/settings'));
    await hide.click();
    expect((await refused).status()).toBe(500);
    await expect(page.locator('[data-variant=error]').first()).toBeVisible();
    await expect(page.getByTestId('preferences-not-saved').first()).toBeVisible();
    expect((await settingsOnServer(token)).hideAmount).toBe(false);
    // The retry comes on its own after its first wait (1 s).
    await expect.poll(async () => (await settingsOnServer(token)).hideAmount, { timeout: 8000 }).toBe(true);
    await expect(page.getByTestId('preferences-not-saved')).toHaveCount(0);
    await expect(hide).toBeChecked();
  });
});
// The settings dialog stays while a change is on its way: Escape meanwhile closes nothing.
for (const entry of ['Change Password', 'Change Trading PIN'] as const) {
  test(`settings' "${entry}" holds the dialog until its answer`, async ({ page }) => {
    await openSettings(page);
    await row(settingsPage(page), entry).click();
    if (entry === 'Change Password') {
      await sim.delay({ path: '/identity/change-password', method: 'PUT', ms: 1500 });
      await fillPasswordForm(page, USER.password, 'Lain#2026x');
    } else {
      await sim.delay({ path: '/identity/change-pin', method: 'PUT', ms: 1500 });
      await expect(settingsPage(page).getByText('Current Trading PIN')).toBeVisible();
      await typePinStep(page, USER.pin, 'Continue');
      await typePinStep(page, '654321', 'Continue');
      await typePinStep(page, '654321', 'Save');
    }
    await page.keyboard.press('Escape');
    await expect(page.getByText('Successfully change your password')).toBeVisible();
    await expect(dialog(page)).toBeVisible();
    await expect(settingsPage(page).getByTestId('account-page')).toBeVisible();
  });
}
