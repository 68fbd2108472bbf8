// The settings dialog's About page and its disclaimer, and the browser build's published-version check
// against sim's HTTPS update endpoint.
import { expect, test, type Page } from '../support/test';
import { connectionLight, routeAllToSim, sendSignIn, signIn } from '../support/market';
import { DEFAULT_START_TIME, DEMO_USERS, routeSandboxUpdates, startSim, type Sim } from '../support/sim';

const USER = DEMO_USERS.user;
const PRIVACY_URL = 'https://www.vantrel.example/kebijakan-privasi';
let sim: Sim;

test.beforeAll(async () => {
  sim = await startSim({ port: 0, updatePort: 0 });
});

test.afterAll(async () => {
  await sim?.stop();
});

test.beforeEach(async ({ context }) => {
  await sim.reset();
  await routeAllToSim(context, sim);
  await routeSandboxUpdates(context, sim);
  // Outside addresses never leave the machine.
  await context.route('https://www.vantrel.example/**', (route) => route.fulfill({ status: 200, contentType: 'text/html', body: '<title>outside</title>' }));
});

const dialog = (page: Page) => page.getByTestId('settings-dialog');
const menu = (page: Page) => dialog(page).getByTestId('settings-menu');
const status = (page: Page) => page.getByTestId('about-status');

async function openAbout(page: Page): Promise<void> {
  await page.getByTestId('side-bar').getByRole('button', { name: 'Settings' }).click();
  await menu(page).getByRole('button', { name: 'About' }).click();
  await expect(page.getByTestId('about-page')).toBeVisible();
}

test('the about page shows the version, build, engine and legal links, and the disclaimer lies behind it', async ({ page, context }) => {
  await signIn(page, sim, USER);
  await openAbout(page);
  const about = page.getByTestId('about-page');
  await expect(about.getByText('Vantrel App')).toBeVisible();
  await expect(about.getByTestId('about-version')).toHaveText('v1.0.0');
  await expect(about.getByTestId('about-build')).toHaveText(/^Build [0-9a-f]{7}$/);
  // The first visit counts as up to date: no button, no "Update Available v" without a version.
  await expect(status(page)).toHaveText("You're running the latest version");
  await expect(status(page).getByRole('button')).toHaveCount(0);
  await expect(about.getByText(/Chrome \(v\d+/)).toBeVisible();
  await expect(about.getByText('Web App')).toBeVisible();
  await expect(about.getByText('Linux', { exact: true })).toBeVisible();

  const [privacy] = await Promise.all([context.waitForEvent('page'), about.getByText('Privacy Policy').click()]);
  await expect.poll(() => privacy.url()).toBe(PRIVACY_URL);
  await privacy.close();

  const sub = page.getByTestId('about-settings-page');
  await about.getByText('Disclaimer', { exact: true }).click();
  const disclaimer = page.getByTestId('disclaimer-page');
  await expect(disclaimer.getByRole('heading', { name: 'Disclaimer' })).toBeVisible();
  const numbered = await disclaimer.locator('p').allTextContents();
  expect(numbered.filter((t) => /^\d\. /.test(t)).map((t) => t.slice(0, 3))).toEqual(['1. ', '2. ', '3. ', '4. ', '5. ']);
  await expect(disclaimer.getByText('Call Center: 1500-000')).toBeVisible();
  await expect(disclaimer.getByText('Email: cs@vantrel.example')).toBeVisible();
  await expect(disclaimer.getByRole('link', { name: 'www.vantrel.example' })).toHaveAttribute('href', 'https://www.vantrel.example');
  await expect(disclaimer.getByRole('link', { name: '0811-0000-0000' })).toHaveAttribute('target', '_blank');

  // The back arrow, and the menu entry clicked again, both return to the about page.
  await sub.getByRole('button', { name: 'Back' }).click();
  await expect(page.getByTestId('about-page')).toBeVisible();
  await page.getByTestId('about-page').getByText('Disclaimer', { exact: true }).click();
  await expect(disclaimer).toBeVisible();
  await menu(page).getByRole('button', { name: 'About' }).click();
  await expect(page.getByTestId('about-page')).toBeVisible();
  await expect(disclaimer).toHaveCount(0);
});

// The published-version check runs when the page starts, so its offer comes on the sign-in page.
async function signInHere(page: Page): Promise<void> {
  await sendSignIn(page, USER.username, USER.password);
  await expect(page.getByTestId('main-layout')).toBeVisible();
}

test('a newly published version offers a reload; once taken, it counts as up to date', async ({ page }) => {
  // The first visit stores the base version and asks nothing.
  await page.setViewportSize({ width: 1366, height: 800 });
  await page.goto(sim.baseUrl + '/');
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
  await expect.poll(() => page.evaluate(() => localStorage.getItem('app-version'))).toBe('1.0.0');
  expect((await sim.updateState()).manifestFetches).toBe(0);

  await sim.publishUpdate({ version: '1.4.0', notes: '# Web release\nFaster pages\n\nNew about page\n## Fixes' });
  await page.goto(sim.baseUrl + '/');
  const update = page.getByRole('dialog').filter({ hasText: 'Release of Vantrel' });
  await expect(update.getByRole('heading', { name: '🚀 v1.4.0 Release of Vantrel' })).toBeVisible();
  const notes = update.getByTestId('release-notes').locator('p');
  await expect(notes).toHaveText(['Web release', 'Faster pages\nNew about page', 'Fixes']);
  // Only its own button closes it.
  await page.keyboard.press('Escape');
  await expect(update).toBeVisible();

  await Promise.all([page.waitForEvent('load'), update.getByRole('button', { name: 'Reload' }).click()]);
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('app-version'))).toBe('1.4.0');
  await expect.poll(async () => (await sim.updateState()).manifestFetches).toBeGreaterThanOrEqual(2);
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await signInHere(page);
  await openAbout(page);
  await expect(status(page)).toHaveText("You're running the latest version");
});

test('a page older than the one acknowledged is offered with "OK"; the about page then names the offer and reloads', async ({ page }) => {
  await page.setViewportSize({ width: 1366, height: 800 });
  await page.goto(sim.baseUrl + '/');
  await expect.poll(() => page.evaluate(() => localStorage.getItem('app-version'))).toBe('1.0.0');
  await page.evaluate(() => localStorage.setItem('app-version', '0.9.0'));
  await page.goto(sim.baseUrl + '/');
  const update = page.getByRole('dialog').filter({ hasText: 'Release of Vantrel' });
  await expect(update.getByRole('heading', { name: '🚀 v1.0.0 Release of Vantrel' })).toBeVisible();
  await update.getByRole('button', { name: 'OK' }).click();
  await expect(update).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem('app-version'))).toBe('1.0.0');

  await signInHere(page);
  await openAbout(page);
  await expect(status(page)).toContainText('Update Available v1.0.0');
  await Promise.all([page.waitForEvent('load'), status(page).getByRole('button', { name: 'Update Now' }).click()]);
  await expect(page.getByTestId('main-layout')).toBeVisible();
});

test('in the signed-in layout, the market connection opening on a later day checks again; on the same day it does not', async ({ page }) => {
  const start = new Date(DEFAULT_START_TIME);
  await page.clock.setSystemTime(start);
  // The first visit stores the base version (no fetch) and counts as today's check.
  await signIn(page, sim, USER);
  const market = connectionLight(page, 'market');
  await expect(market).toHaveAttribute('data-state', 'open', { timeout: 20_000 });
  await sim.publishUpdate({ version: '1.4.0', notes: 'Next day' });
  const update = page.getByRole('dialog').filter({ hasText: 'Release of Vantrel' });

  const reconnect = async () => {
    await sim.control('POST', '/stream/drop', { endpoint: 'market' });
    await expect(market).not.toHaveAttribute('data-state', 'open');
    await expect(market).toHaveAttribute('data-state', 'open', { timeout: 20_000 });
  };
  await reconnect();
  expect((await sim.updateState()).manifestFetches).toBe(0);
  await expect(update).toHaveCount(0);

  await page.clock.setSystemTime(new Date(start.getTime() + 24 * 3600_000));
  await reconnect();
  await expect(update.getByRole('heading', { name: '🚀 v1.4.0 Release of Vantrel' })).toBeVisible();
  expect((await sim.updateState()).manifestFetches).toBe(1);
  await expect(page.getByTestId('main-layout')).toBeAttached();
});
