import { expect, test, type Page } from '../support/test';
import { sendSignIn } from '../support/market';
import { DEMO_USERS, useRoutedSim } from '../support/sim';

const budi = DEMO_USERS.user;
const sim = useRoutedSim({ port: 0 });

async function openSignIn(page: Page) {
  await page.goto(sim.baseUrl + '/');
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
}

async function expectSignedIn(page: Page, name: string) {
  await expect(page.getByTestId('signed-in-user')).toHaveText(name);
}

/** Signs in remembered and unlocks trading; answers the window's trading refresh token. */
async function signInAndUnlockTrading(page: Page): Promise<string | null> {
  await openSignIn(page);
  await page.getByLabel('Remember me').check();
  await sendSignIn(page, budi.username, budi.password);
  await expectSignedIn(page, 'Budi Santoso');
  await page.getByRole('button', { name: 'Start Trading' }).click();
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await page.keyboard.type(budi.pin);
  await page.keyboard.press('Enter');
  await expect(page.getByRole('button', { name: 'Logout trading' })).toBeVisible();
  const token = await page.evaluate(() => sessionStorage.getItem('app-tjid'));
  return token;
}

async function confirmDialog(page: Page, title: string, body: string) {
  const dialog = page.getByRole('dialog').filter({ hasText: title });
  await expect(dialog).toContainText(body);
  await dialog.getByRole('button', { name: 'OK' }).click();
  await expect(dialog).toHaveCount(0);
}

test('a signed-out window shows the sign-in page; a trimmed user name and the password sign in', async ({ page }) => {
  await openSignIn(page);
  const login = page.getByRole('button', { name: 'Login', exact: true });
  await expect(login).toBeDisabled();
  await sendSignIn(page, `  ${budi.username}  `, budi.password);
  await expectSignedIn(page, 'Budi Santoso');
});

test('a wrong password shows the back end message and keeps the form', async ({ page }) => {
  await openSignIn(page);
  await sendSignIn(page, budi.username, 'Wrong@2025');
  await expect(page.getByText('Invalid username or password')).toBeVisible();
  await expect(page.getByPlaceholder('Enter your username')).toHaveValue(budi.username);
  await expect(page.getByPlaceholder('Enter your password')).toHaveValue('Wrong@2025');
});

test('one more failure locks: the warning dialog, then the locked dialog', async ({ page }) => {
  await sim.setAccountState(budi.username, 'next-locked');
  await openSignIn(page);
  await sendSignIn(page, budi.username, 'Wrong@2025');
  await confirmDialog(page, 'Warning', 'Too many incorrect attempts. Your account will be locked after the next failed attempt.');
  await page.getByRole('button', { name: 'Login', exact: true }).click();
  await confirmDialog(page, 'Account Locked', 'Too many failed login attempts. Your account has been locked.');
});

test('a locked account shows the locked dialog even with the right password', async ({ page }) => {
  await sim.setAccountState(budi.username, 'locked');
  await openSignIn(page);
  await sendSignIn(page, budi.username, budi.password);
  await confirmDialog(page, 'Account Locked', 'Too many failed login attempts. Your account has been locked.');
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
});

test('an expired password is changed before the session starts', async ({ page }) => {
  await sim.setAccountState(budi.username, 'password-expired');
  await openSignIn(page);
  await sendSignIn(page, budi.username, budi.password);
  await confirmDialog(page, 'Password Expired', 'Please update your password before login.');
  await expect(page.getByRole('heading', { name: 'Update Password' })).toBeVisible();

  const submit = page.getByRole('button', { name: 'Submit' });
  await page.getByPlaceholder('Enter your Current Password').fill(budi.password);
  await page.getByPlaceholder('Enter New Password', { exact: true }).fill('Fresh#2026a');
  await page.getByPlaceholder('Re-enter New Password').fill('Fresh#2026');
  await expect(submit).toBeDisabled();
  await page.getByPlaceholder('Re-enter New Password').fill('Fresh#2026a');
  await expect(submit).toBeEnabled();
  await submit.click();
  await expectSignedIn(page, 'Budi Santoso');

  // The new password is the one that signs in from now on.
  await page.evaluate(() => localStorage.clear());
  await page.evaluate(() => sessionStorage.clear());
  await page.reload();
  await sendSignIn(page, budi.username, budi.password);
  await expect(page.getByText('Invalid username or password')).toBeVisible();
  await sendSignIn(page, budi.username, 'Fresh#2026a');
  await expectSignedIn(page, 'Budi Santoso');
});

test('the forgot-password wizard resets the password end to end', async ({ page }) => {
  await openSignIn(page);
  await page.getByRole('button', { name: 'Forgot Password?' }).click();
  await expect(page.getByRole('heading', { name: 'Forgot password' })).toBeVisible();

  const username = page.getByPlaceholder('your username');
  await username.fill('bud');
  await username.blur();
  await expect(page.getByText('Username minimum 4 characters')).toBeVisible();
  await username.fill(budi.username);
  await page.getByRole('button', { name: 'Send verification code' }).click();

  await expect(page.getByRole('heading', { name: 'Verify code' })).toBeVisible();
  const sent = await sim.lastOtp(budi.username);
  await expect(page.getByText(`Enter the 6-digit code sent to ${sent.email}`)).toBeVisible();
  await expect(page.getByTestId('otp-expiry')).toHaveText(/^Code expires in 0[12]:\d\d$/);
  await expect(page.getByRole('button', { name: 'Resend' })).toBeDisabled();

  // A wrong code is refused in the form and empties the boxes.
  const wrong = sent.otp === '000000' ? '111111' : '000000';
  await page.getByLabel('Digit 1').focus();
  await page.keyboard.type(wrong);
  await expect(page.getByRole('button', { name: 'Verify' })).toBeFocused();
  await page.getByRole('button', { name: 'Verify' }).click();
  await expect(page.getByRole('alert')).toHaveText('Invalid verification code');
  await expect(page.getByLabel('Digit 1')).toHaveValue('');
  await expect(page.getByLabel('Digit 1')).toBeFocused();

  await page.keyboard.type(sent.otp);
  await page.getByRole('button', { name: 'Verify' }).click();

  await expect(page.getByRole('heading', { name: 'Create new password' })).toBeVisible();
  const reset = page.getByRole('button', { name: 'Reset password' });
  const newPassword = page.getByPlaceholder('Minimum 8 characters');
  await newPassword.fill('Renewed12');
  await expect(page.getByTestId('strength')).toContainText('Strong');
  await page.getByPlaceholder('Re-enter password').fill('Renewed12');
  await expect(reset).toBeDisabled();
  // Once the field was left its rule shows instead of the bar.
  await expect(page.getByText('Must contain a special character')).toBeVisible();
  await expect(page.getByTestId('strength')).toBeHidden();
  await newPassword.fill('Renewed12!');
  await expect(page.getByTestId('strength')).toContainText('Very strong');
  await page.getByPlaceholder('Re-enter password').fill('Renewed12!');
  await expect(page.getByText('Passwords match')).toBeVisible();
  await reset.click();

  await expect(page.getByText('Password reset successful!')).toBeVisible();
  await page.getByRole('button', { name: 'Login now' }).click();
  await sendSignIn(page, budi.username, 'Renewed12!');
  await expectSignedIn(page, 'Budi Santoso');
});

test('remember-me keeps the refresh token for later tabs; the session is restored on reload', async ({ page, context }) => {
  await openSignIn(page);
  await page.getByLabel('Remember me').check();
  await sendSignIn(page, budi.username, budi.password);
  await expectSignedIn(page, 'Budi Santoso');
  expect(await page.evaluate(() => localStorage.getItem('app-jid'))).toBeTruthy();

  await page.reload();
  await expectSignedIn(page, 'Budi Santoso');
  await expect(page.getByPlaceholder('Enter your username')).toHaveCount(0);

  const second = await context.newPage();
  await second.goto(sim.baseUrl + '/');
  await expectSignedIn(second, 'Budi Santoso');
});

test('without remember-me the session lives in this tab only', async ({ page, context }) => {
  await openSignIn(page);
  await sendSignIn(page, budi.username, budi.password);
  await expectSignedIn(page, 'Budi Santoso');
  expect(await page.evaluate(() => localStorage.getItem('app-jid'))).toBeNull();
  expect(await page.evaluate(() => sessionStorage.getItem('app-jid'))).toBeTruthy();

  await page.reload();
  await expectSignedIn(page, 'Budi Santoso');

  const second = await context.newPage();
  await openSignIn(second);
});

test('a refresh token the back end no longer knows is dropped quietly', async ({ page }) => {
  await openSignIn(page);
  await page.evaluate(() => {
    localStorage.setItem('rememberMe', 'true');
    localStorage.setItem('app-jid', 'not-a-token');
  });
  await page.reload();
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('app-jid'))).toBeNull();
});

test('a failed restore offers "Try again" and "Relogin"', async ({ page }) => {
  await openSignIn(page);
  await page.getByLabel('Remember me').check();
  await sendSignIn(page, budi.username, budi.password);
  await expectSignedIn(page, 'Budi Santoso');

  await sim.force({ path: '/identity/refresh', status: 500, message: 'Boom' });
  await page.reload();
  await expect(page.getByText("It's looks like something went wrong")).toBeVisible();
  await page.getByRole('button', { name: 'Try again' }).click();
  await expectSignedIn(page, 'Budi Santoso');

  await sim.force({ path: '/identity/refresh', status: 500, message: 'Boom' });
  await page.reload();
  await page.getByRole('button', { name: 'Relogin' }).click();
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('app-jid'))).toBeTruthy();
});

test('a forced 401 shows the "Session Expired" dialog, whose button reloads into the session', async ({ page }) => {
  await openSignIn(page);
  await page.getByLabel('Remember me').check();
  await sendSignIn(page, budi.username, budi.password);
  await expectSignedIn(page, 'Budi Santoso');

  await sim.force({ path: '/identity/refresh', status: 401, message: 'Unauthorized' });
  await page.reload();
  const dialog = page.getByRole('dialog').filter({ hasText: 'Session Expired' });
  await expect(dialog).toContainText('Your session has expired. No worry, simply login gain.');
  await expect(page.getByTestId('signed-in-user')).toHaveCount(0);
  await dialog.getByRole('button', { name: 'Login' }).click();
  await expectSignedIn(page, 'Budi Santoso');
});

test('sign-out forgets the tokens and returns to sign-in', async ({ page }) => {
  await openSignIn(page);
  await page.getByLabel('Remember me').check();
  await sendSignIn(page, budi.username, budi.password);
  await expectSignedIn(page, 'Budi Santoso');

  await page.getByRole('button', { name: 'Profile menu' }).click();
  await page.getByRole('button', { name: 'Exit' }).click();
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
  expect(await page.evaluate(() => [localStorage.getItem('app-jid'), sessionStorage.getItem('app-jid'), localStorage.getItem('rememberMe')])).toEqual([
    null, null, 'false',
  ]);
  await page.reload();
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
});

test('a signed-out address is kept in "to": after sign-in the page opens there (an unknown path shows not-found)', async ({ page }) => {
  await page.goto(sim.baseUrl + '/nowhere');
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
  await sendSignIn(page, budi.username, budi.password);
  await expect(page.getByText('404 Not Found')).toBeVisible();
  await expect(page.getByText("It's look like something is missing")).toBeVisible();
  await expectSignedIn(page, 'Budi Santoso');
  await page.getByRole('button', { name: 'Back to Home' }).click();
  await expect(page.getByText('404 Not Found')).toHaveCount(0);
  await expectSignedIn(page, 'Budi Santoso');
});

test('going offline warns, and the browser context menu never opens', async ({ page, context }) => {
  await openSignIn(page);
  const prevented = await page.evaluate(() => {
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    return event.defaultPrevented;
  });
  expect(prevented).toBe(true);
  await context.setOffline(true);
  await expect(page.getByText("You're offline")).toBeVisible();
  await context.setOffline(false);
});

test('a page opened at the trading hand-over address unlocks trading with the handed-over token', async ({ page, context }) => {
  const token = await signInAndUnlockTrading(page);
  expect(token).toBeTruthy();

  const second = await context.newPage();
  await second.goto(`${sim.baseUrl}/?trade=${encodeURIComponent(token!)}`);
  await expectSignedIn(second, 'Budi Santoso');
  await expect(second.getByRole('button', { name: 'Logout trading' })).toBeVisible();
  expect(await second.evaluate(() => sessionStorage.getItem('app-tjid'))).toBeTruthy();

  // Without the hand-over a new tab starts with trading locked.
  const third = await context.newPage();
  await third.goto(sim.baseUrl + '/');
  await expectSignedIn(third, 'Budi Santoso');
  await expect(third.getByRole('button', { name: 'Start Trading' })).toBeVisible();
});

test('the handed-over token leaves the address; once trading is signed out, no reload brings it back', async ({ page, context }) => {
  const token = await signInAndUnlockTrading(page);

  const second = await context.newPage();
  await second.goto(`${sim.baseUrl}/?trade=${encodeURIComponent(token!)}`);
  await expectSignedIn(second, 'Budi Santoso');
  await expect(second.getByRole('button', { name: 'Logout trading' })).toBeVisible();
  expect(new URL(second.url()).search).toBe('');
  // Until trading is signed out, a reload keeps it: the token lives in the tab's session storage.
  await second.reload();
  await expect(second.getByRole('button', { name: 'Logout trading' })).toBeVisible();

  await second.getByRole('button', { name: 'Logout trading' }).click();
  await second.getByRole('dialog').filter({ hasText: 'Are you sure want to logout trading?' }).getByRole('button', { name: 'OK' }).click();
  await expect(second.getByRole('button', { name: 'Start Trading' })).toBeVisible();
  expect(await second.evaluate(() => sessionStorage.getItem('app-tjid'))).toBeNull();

  const stillLocked = async () => {
    await expectSignedIn(second, 'Budi Santoso');
    await expect(second.getByRole('button', { name: 'Start Trading' })).toBeVisible();
    expect(await second.evaluate(() => sessionStorage.getItem('app-tjid'))).toBeNull();
    expect(new URL(second.url()).search).toBe('');
  };
  // F5.
  await second.reload();
  await stillLocked();
  // The broker's "BC$reload" on the market stream.
  await expect(second.locator('[data-testid="connection-lights"] [data-connection="market"]')).toHaveAttribute('data-state', 'open', { timeout: 15_000 });
  const reloaded = second.waitForEvent('load');
  await sim.control('POST', '/stream/reload', {});
  await reloaded;
  await stillLocked();
  // A 503 answer to the start-up restore.
  await sim.force({ path: '/identity/refresh', status: 503 });
  const afterUnavailable = second.waitForEvent('load');
  await second.reload();
  await afterUnavailable;
  await stillLocked();
  // The "Session Expired" dialog's reload: the restore is refused once, then accepted again.
  await sim.force({ path: '/identity/refresh', status: 401 });
  await second.reload();
  const expired = second.getByRole('dialog').filter({ hasText: 'Session Expired' });
  await expect(expired).toBeVisible();
  const afterExpiry = second.waitForEvent('load');
  await expired.getByRole('button', { name: 'Login' }).click();
  await afterExpiry;
  await stillLocked();
});

test('503 answers to the start-up restore reload the page at once, then 5 s and 10 s apart; a good answer ends it', async ({ page }) => {
  await page.clock.install();
  await openSignIn(page);
  await page.getByLabel('Remember me').check();
  await sendSignIn(page, budi.username, budi.password);
  await expectSignedIn(page, 'Budi Santoso');

  let loads = 0;
  page.on('load', () => (loads += 1));
  const loaded = async (count: number) => expect.poll(() => loads).toBe(count);
  await sim.force({ path: '/identity/refresh', status: 503, count: 3 });
  await page.reload();
  // The reload's restore meets the first 503 and reloads at once.
  await loaded(2);
  // The second in a row waits 5 s.
  await expect(page.getByRole('button', { name: 'Try again' })).toBeVisible();
  await page.clock.runFor(4_900);
  expect(loads).toBe(2);
  await page.clock.runFor(100);
  await loaded(3);
  // The third waits 10 s.
  await expect(page.getByRole('button', { name: 'Try again' })).toBeVisible();
  await page.clock.runFor(9_900);
  expect(loads).toBe(3);
  await page.clock.runFor(100);
  await loaded(4);
  // The broker is back: the session is restored and the count is gone.
  await expectSignedIn(page, 'Budi Santoso');
  expect(await page.evaluate(() => sessionStorage.getItem('app-503-reloads'))).toBeNull();
});
