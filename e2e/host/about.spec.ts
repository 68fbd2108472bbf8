import { expect, test } from '@playwright/test';
import { waitFor } from '../support/host';
import { type InspectedPage } from '../support/inspector';
import { isSignInPage, untilShown, useHostApp } from '../support/hostApp';

// The settings dialog's About page inside the real program: its update status follows the host's updater,
// and with an offer its button brings the update dialog back even after the offer was put off.
const host = useHostApp(['--market-interval', '0']);
const { inspect, signIn } = host;

const text = (page: InspectedPage, selector: string) =>
  page.evaluate<string | null>(`document.querySelector(${JSON.stringify(selector)})?.innerText.trim() ?? null`);
const dialogText = (page: InspectedPage) => page.evaluate<string | null>(`document.querySelector('[role="dialog"]')?.innerText ?? null`);
const click = (page: InspectedPage, scope: string, name: string) =>
  page.evaluate(`[...document.querySelectorAll(${JSON.stringify(scope + ' button')})].find((b) => b.innerText.trim() === ${JSON.stringify(name)}).click()`);

async function openAbout(main: InspectedPage): Promise<void> {
  await click(main, '[data-testid="side-bar"]', 'Settings');
  await untilShown(main, '[data-testid="settings-menu"]', 'the settings dialog');
  await click(main, '[data-testid="settings-menu"]', 'About');
  await untilShown(main, '[data-testid="about-status"]', 'the about page');
}

test('with no update published the about page reads up to date and offers no button', async () => {
  host.launch();
  const main = await signIn(await inspect(isSignInPage, 'the sign-in page'));
  await openAbout(main);
  await waitFor(async () => (await text(main, '[data-testid="about-status"]')) === "You're running the latest version" || undefined, 'the up-to-date status');
  expect(await main.evaluate(`document.querySelectorAll('[data-testid="about-status"] button').length`)).toBe(0);
  expect(await text(main, '[data-testid="about-page"]')).toContain('Desktop');
});

test('an update put off with "Not Now" is named on the about page, whose "Update Now" shows the dialog again', async () => {
  test.setTimeout(120_000);
  await host.sim.publishUpdate({ version: '1.2.0', notes: '# Faster\nCharts load sooner' });
  host.launch();
  const signInPage = await inspect(isSignInPage, 'the sign-in page');
  await waitFor(async () => (await dialogText(signInPage))?.includes('🚀 Update Available') || undefined, 'the offer', 30_000);
  await click(signInPage, '[role="dialog"]', 'Not Now');
  await waitFor(async () => (await signInPage.evaluate<boolean>(`document.querySelector('[role="dialog"]') === null`)) || undefined, 'the dialog to close');

  // The main window checks again at its start; the offer put off today is not shown by itself.
  const main = await signIn(signInPage);
  await openAbout(main);
  await waitFor(async () => (await text(main, '[data-testid="about-status"]'))?.startsWith('Update Available v1.2.0') || undefined, 'the offer on the about page', 30_000);
  expect(await main.evaluate(`[...document.querySelectorAll('[data-testid="about-status"] button')].map((b) => b.innerText.trim())`)).toEqual(['Update Now']);
  expect(await main.evaluate(`[...document.querySelectorAll('[role="dialog"]')].some((d) => d.innerText.includes('🚀 Update Available'))`)).toBe(false);

  await click(main, '[data-testid="about-status"]', 'Update Now');
  const offer = await waitFor(
    async () => (await main.evaluate<string[]>(`[...document.querySelectorAll('[role="dialog"]')].map((d) => d.innerText)`)).find((t) => t.includes('🚀 Update Available')),
    'the update dialog again',
  );
  expect(offer).toContain('New Version: v1.2.0');
  expect(offer).toContain('Charts load sooner');
});
