import { expect, test, type Page } from '../support/test';
import { signIn } from '../support/market';
import { DEMO_USERS, useRoutedSim } from '../support/sim';

const budi = DEMO_USERS.user;
const sim = useRoutedSim({ port: 0 });

const light = (page: Page, name: string) => page.locator(`[data-testid="connection-lights"] [data-connection="${name}"]`);

test('after sign-in the layout shows the top bar, the side bar and the connection lights; no title bar in a tab', async ({ page }) => {
  await signIn(page, sim);
  const topBar = page.getByTestId('top-bar');
  await expect(topBar).toBeVisible();
  await expect(topBar.getByPlaceholder('Search symbols')).toBeVisible();
  await expect(topBar.getByRole('button', { name: /Buy/ })).toBeVisible();
  await expect(topBar.getByRole('button', { name: /Sell/ })).toBeVisible();
  await expect(topBar.getByRole('button', { name: 'Start Trading' })).toBeEnabled();
  await expect(page.getByTestId('signed-in-user')).toHaveText('Budi Santoso');
  await expect(page.getByTestId('title-bar')).toHaveCount(0);

  const nav = page.getByTestId('side-bar').getByRole('navigation', { name: 'Pages' });
  for (const label of ['Workspace', 'Watchlist', 'Portfolio', 'Markets', 'Insights', 'e-IPO', 'Bonds', 'Settings']) {
    await expect(nav.getByRole('button', { name: label })).toBeVisible();
  }
  await expect(nav.getByRole('button', { name: 'Workspace' })).toHaveAttribute('aria-current', 'page');

  // 1366 px is at least 1120: the tall top bar and the wide side bar.
  expect((await topBar.boundingBox())?.height).toBeCloseTo(52, 0);
  expect((await page.getByTestId('side-bar').boundingBox())?.width).toBeCloseTo(72.8, 0);

  await expect(page.getByTestId('connection-lights').locator('[data-connection]')).toHaveCount(3);
  // Without a trading session the trade light is muted.
  await expect(light(page, 'trade')).toHaveAttribute('data-tone', 'muted');
  await expect(light(page, 'market')).toHaveAttribute('data-state', 'open', { timeout: 15_000 });
  await expect(light(page, 'order-book')).toHaveAttribute('data-state', 'open', { timeout: 15_000 });
});

test('a narrow window has the short top bar and side bar; the side bar folds away and stays folded', async ({ page }) => {
  await signIn(page, sim);
  await page.setViewportSize({ width: 1119, height: 760 });
  await expect.poll(async () => (await page.getByTestId('top-bar').boundingBox())?.height).toBeCloseTo(32, 0);
  await expect.poll(async () => (await page.getByTestId('side-bar').boundingBox())?.width).toBeCloseTo(44.8, 0);

  await page.getByRole('button', { name: 'Collapse side bar' }).click();
  // Only its right border is left.
  await expect.poll(async () => (await page.getByTestId('side-bar').boundingBox())?.width ?? 0).toBeLessThanOrEqual(1);
  expect(await page.evaluate(() => localStorage.getItem('sidebar-expand'))).toBe('false');
  await page.reload();
  await expect(page.getByTestId('main-layout')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Expand side bar' })).toBeVisible();
});

test('side-bar links change the page; "e-IPO" never does', async ({ page }) => {
  await signIn(page, sim);
  const nav = page.getByTestId('side-bar').getByRole('navigation', { name: 'Pages' });
  await nav.getByRole('button', { name: 'Watchlist' }).click();
  await expect(nav.getByRole('button', { name: 'Watchlist' })).toHaveAttribute('aria-current', 'page');
  const popup = page.context().waitForEvent('page', { timeout: 5_000 }).catch(() => null);
  await nav.getByRole('button', { name: 'e-IPO' }).click();
  await popup;
  await expect(nav.getByRole('button', { name: 'Watchlist' })).toHaveAttribute('aria-current', 'page');
  await expect(nav.getByRole('button', { name: 'e-IPO' })).not.toHaveAttribute('aria-current', 'page');
});

test('the PIN unlocks trading: the trade light opens and the logout button replaces Start Trading', async ({ page }) => {
  await signIn(page, sim);
  await page.getByTestId('top-bar').getByRole('button', { name: 'Start Trading' }).click();
  const dialog = page.getByRole('dialog');
  await expect(dialog).toBeVisible();
  // The dialog frame shows before its view has loaded; keys typed then would be lost.
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await page.keyboard.type(budi.pin);
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' })).toBeVisible({ timeout: 10_000 });
  await expect(light(page, 'trade')).toHaveAttribute('data-state', 'open', { timeout: 15_000 });

  await page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' }).click();
  const confirm = page.getByRole('dialog').filter({ hasText: 'Are you sure want to logout trading?' });
  await confirm.getByRole('button', { name: 'OK' }).click();
  await expect(page.getByTestId('top-bar').getByRole('button', { name: 'Start Trading' })).toBeVisible();
  await expect(light(page, 'trade')).toHaveAttribute('data-tone', 'muted');
  await expect(light(page, 'market')).toHaveAttribute('data-state', 'open');
});

test('the profile menu opens with the account entries, and "Exit" signs out', async ({ page }) => {
  await signIn(page, sim);
  await page.getByRole('button', { name: 'Profile menu' }).click();
  const menu = page.getByTestId('profile-menu');
  for (const label of ['My Profile', 'Portfolio', 'Withdrawal', 'Deposit', 'Settings', 'Exit']) {
    await expect(menu.getByRole('button', { name: label })).toBeVisible();
  }
  await menu.getByRole('button', { name: 'Exit' }).click();
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
});

test("the asset summary's eye hides and shows its money figures; the return's percentage stays visible", async ({ page }) => {
  await signIn(page, sim);
  await page.getByTestId('top-bar').getByRole('button', { name: 'Start Trading' }).click();
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await page.keyboard.type(budi.pin);
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' })).toBeVisible({ timeout: 10_000 });
  await page.getByRole('button', { name: 'Profile menu' }).click();
  const summary = page.getByTestId('asset-summary');
  const figures = summary.locator('[data-masked]');
  await expect(figures).toHaveCount(3);
  await expect(figures.last()).toHaveText('Rp 100,000,000');
  const colour = (i: number) => figures.nth(i).evaluate((el) => getComputedStyle(el).color);
  const dots = (i: number) => figures.nth(i).evaluate((el) => getComputedStyle(el, '::after').backgroundImage);

  await summary.getByRole('button', { name: 'Hide amounts' }).click();
  for (let i = 0; i < 3; i++) {
    await expect(figures.nth(i)).toHaveClass(/masked-amount-gradient/);
    await expect.poll(() => colour(i)).toBe('rgba(0, 0, 0, 0)');
    expect(await dots(i)).toContain('radial-gradient');
    expect((await figures.nth(i).boundingBox())!.width).toBeGreaterThanOrEqual(28);
  }
  // Masking hides only the paint: the text itself is unchanged.
  await expect(figures.last()).toHaveText('Rp 100,000,000');
  const percentage = summary.getByText(/\(\+?-?\d+\.\d{2}%\)/);
  await expect(percentage).not.toHaveClass(/masked-amount-gradient/);

  // Under the pointer a figure shows its digits again.
  await figures.last().hover();
  await expect.poll(() => colour(2)).not.toBe('rgba(0, 0, 0, 0)');
  expect(await dots(2)).toBe('none');

  await summary.getByRole('button', { name: 'Show amounts' }).click();
  for (let i = 0; i < 3; i++) await expect(figures.nth(i)).not.toHaveClass(/masked-amount-gradient/);
});
