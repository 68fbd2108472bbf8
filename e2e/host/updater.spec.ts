import { expect, test } from '@playwright/test';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, HostProcess, TestUser, waitFor } from '../support/host';
import { freePort, InspectedPage, targets, type Target } from '../support/inspector';
import { startSandboxSim } from '../support/market';
import type { Sim } from '../support/sim';

// The real program updating itself from sim's HTTPS update endpoint (the sandbox build trusts the
// sandbox CA and key): the offer, the download with its progress, the signature check and the install,
// which starts sim's installer and ends the program with 0. The installer records that it ran and, when
// told, starts the program again once the old one has ended. These tests own port 4000 (and 4443) in turn.
test.describe.configure({ mode: 'serial' });

const appBinary = join(buildDir, 'host', 'app', 'vantrel');

test.skip(!process.env.DISPLAY, 'needs the test display (scripts/display.sh)');
test.skip(!existsSync(appBinary), `needs the host binary ${appBinary}`);

let sim: Sim;
let user: TestUser;
let app: HostProcess | undefined;
let port = 0;
let marks = '';
const pages: InspectedPage[] = [];

test.beforeAll(async () => {
  test.setTimeout(180_000);
  sim = await startSandboxSim(['--market-interval', '0']);
});

test.afterAll(async () => {
  await sim?.stop();
});

test.beforeEach(async () => {
  await sim.reset();
  user = new TestUser();
  marks = join(user.root, 'marks');
  mkdirSync(marks);
  port = await freePort();
  user.env.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${port}`;
});

test.afterEach(async () => {
  for (const p of pages.splice(0)) p.close();
  app?.stop();
  if (app) await app.exited;
  app = undefined;
  // A program the installer started again is this test's too.
  for (const pid of user.processes(appBinary)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      /* already gone */
    }
  }
  await user.disposeWhenReleased();
});

async function inspect(match: (url: string, target: Target) => boolean, what: string): Promise<InspectedPage> {
  const target = await waitFor(async () => (await targets(port)).find((t) => match(t.url, t)), what, 30_000);
  const page = await InspectedPage.attach(port, target);
  pages.push(page);
  return page;
}

const isSignInPage = (url: string) => url === 'app://localhost/login' || url.startsWith('app://localhost/login?');

const dialogText = (page: InspectedPage) => page.evaluate<string | null>(`document.querySelector('[role="dialog"]')?.innerText ?? null`);
const dialogButtons = (page: InspectedPage) =>
  page.evaluate<{ text: string; disabled: boolean }[]>(
    `[...document.querySelectorAll('[role="dialog"] button')].map((b) => ({ text: b.innerText.trim(), disabled: b.disabled }))`,
  );
const clickDialogButton = (name: string) => `[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.innerText.trim() === ${JSON.stringify(name)}).click()`;

async function offered(page: InspectedPage, title: string): Promise<string> {
  return waitFor(async () => {
    const text = await dialogText(page);
    return text?.includes(title) ? text : undefined;
  }, `the dialog "${title}"`, 30_000);
}

const installLog = () => (existsSync(join(marks, 'installed.log')) ? readFileSync(join(marks, 'installed.log'), 'utf8') : '');

/** From "Update Now" to "Install" once the package is down and verified; the bar then stands at 100 %. */
async function downloadAndInstall(page: InspectedPage): Promise<void> {
  await page.evaluate(clickDialogButton('Update Now'));
  const footer = await waitFor(async () => {
    const text = (await dialogText(page)) ?? '';
    return text.includes('100%') && (await dialogButtons(page)).some((b) => b.text === 'Install' && !b.disabled) ? text : undefined;
  }, 'the verified download', 30_000);
  expect(footer).toContain('Downloading');
  expect(await page.evaluate(`document.querySelector('[role="dialog"] progress')?.value`)).toBe(100);
  expect((await sim.updateState()).packageDownloads).toBe(1);
  // The program ends during the install, maybe before an answer to the click could come back.
  page.fire(clickDialogButton('Install'));
  expect(await app!.exited).toBe(0);
}

test('an optional update is offered with its notes, downloads with progress, installs, and the program exits 0 and starts again', async () => {
  test.setTimeout(120_000);
  await sim.publishUpdate({ version: '1.2.0', notes: '# Faster\nCharts load sooner', marksDir: marks, relaunch: appBinary });
  app = new HostProcess(user, appBinary);
  const page = await inspect(isSignInPage, 'the sign-in page');
  const text = await offered(page, '🚀 Update Available');
  expect(text).toContain('New Version: v1.2.0');
  expect(text).toMatch(/Download Size: ~\d+(\.\d)? (B|KB)/);
  expect(text).toContain('Charts load sooner');
  expect((await dialogButtons(page)).map((b) => b.text)).toEqual(['Not Now', 'Update Now']);
  // The sign-in page stays behind an optional offer.
  expect(await page.evaluate(`document.querySelector('input[placeholder="Enter your username"]') !== null`)).toBe(true);

  await downloadAndInstall(page);
  await waitFor(() => /^installed 1\.2\.0\nrelaunched \d+\n$/.test(installLog()) || undefined, 'the installer to run and start the program again', 20_000);
  // The program started again: its own sign-in page comes up.
  await waitFor(async () => (await targets(port).catch(() => [])).some((t) => isSignInPage(t.url)) || undefined, 'the restarted program', 30_000);
  expect(user.processes(appBinary)).toHaveLength(1);
});

test('a required update leaves no page behind its dialog, cannot be put off, and installs', async () => {
  test.setTimeout(120_000);
  await sim.publishUpdate({ version: '1.3.0', required: true, marksDir: marks });
  app = new HostProcess(user, appBinary);
  // A blank page is drawn at once, so the window may never reach the sign-in address.
  const page = await inspect((url) => url.startsWith('app://localhost/'), 'the window\'s page');
  await offered(page, '🚀 Update Required');
  expect((await dialogButtons(page)).map((b) => b.text)).toEqual(['Close App', 'Update Now']);
  expect(await page.evaluate(`document.querySelector('input[placeholder="Enter your username"]') === null`)).toBe(true);
  await downloadAndInstall(page);
  await waitFor(() => installLog() === 'installed 1.3.0\n' || undefined, 'the installer to run', 20_000);
});

test('a package with a bad signature is never installed and the failure is shown', async () => {
  test.setTimeout(120_000);
  await sim.publishUpdate({ version: '1.2.1', badSignature: true, marksDir: marks });
  app = new HostProcess(user, appBinary);
  const page = await inspect(isSignInPage, 'the sign-in page');
  await offered(page, '🚀 Update Available');
  await page.evaluate(clickDialogButton('Update Now'));
  await waitFor(async () => (await page.evaluate<boolean>(`document.body.innerText.includes('Failed to download update')`)) || undefined, 'the failure toast', 30_000);
  // "Update Now" is offered again; nothing was installed and the program runs on.
  await waitFor(async () => (await dialogButtons(page)).some((b) => b.text === 'Update Now' && !b.disabled) || undefined, 'Update Now again');
  expect(await dialogText(page)).not.toContain('Downloading');
  expect((await sim.updateState()).packageDownloads).toBe(1);
  expect(installLog()).toBe('');
  expect(app.exitCode).toBeUndefined();
});

test('an update put off for the day is not offered again that day, and is the next day (the day set in the page)', async () => {
  test.setTimeout(180_000);
  await sim.publishUpdate({ version: '1.2.0' });
  app = new HostProcess(user, appBinary);
  const page = await inspect(isSignInPage, 'the sign-in page');
  await offered(page, '🚀 Update Available');
  // The page's clock shows a chosen day from here on (it keeps running, so the idle count still counts).
  const setDay = (y: number, m: number, d: number) =>
    page.evaluate(`(() => {
      const real = window.__realNow ?? (window.__realNow = Date.now.bind(Date));
      const offset = new Date(${y}, ${m - 1}, ${d}, 12).getTime() - real();
      Date.now = () => real() + offset;
      return true;
    })()`);
  // Input first, so the idle spell that follows is counted on the page's new clock.
  const input = () => page.evaluate(`window.dispatchEvent(new Event('mousemove'))`);
  await input();
  await setDay(2031, 3, 4);
  await page.evaluate(clickDialogButton('Not Now'));
  await waitFor(async () => (await dialogText(page)) === null || undefined, 'the dialog to close');
  expect(await page.evaluate(`localStorage.getItem('update_ignored')`)).toBe('1.2.0_2031-03-04');

  // Left idle, the sign-in page checks again (its last check was on another day): the same day, no offer.
  const fetched = (await sim.updateState()).manifestFetches;
  await waitFor(async () => (await sim.updateState()).manifestFetches > fetched || undefined, 'the idle check', 60_000);
  await new Promise((r) => setTimeout(r, 1500));
  expect(await dialogText(page)).toBeNull();

  // The next day, after another idle spell, the offer comes again.
  await input();
  await setDay(2031, 3, 5);
  await offered(page, '🚀 Update Available');
  expect((await sim.updateState()).manifestFetches).toBe(fetched + 2);
});
