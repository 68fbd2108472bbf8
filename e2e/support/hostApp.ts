import { test } from '@playwright/test';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, HostProcess, TestUser, waitFor } from './host';
import { freePort, InspectedPage, targets, type Target } from './inspector';
import { startSandboxSim } from './market';
import { DEMO_USERS, type Sim } from './sim';

export const appBinary = join(buildDir, 'host', 'app', 'vantrel');
type DemoUser = (typeof DEMO_USERS)[keyof typeof DEMO_USERS];

export const isSignInPage = (url: string) => url === 'app://localhost/login' || url.startsWith('app://localhost/login?');
export const isMainPage = (url: string) => url.startsWith('app://localhost/') && !isSignInPage(url);

/** Until the page's script has drawn what the selector finds; a call that meets a reload is asked again. */
export const untilShown = (page: InspectedPage, selector: string, what: string) =>
  waitFor(
    async () => (await page.evaluate<boolean>(`document.querySelector(${JSON.stringify(selector)}) !== null`).catch(() => false)) || undefined,
    what,
    30_000,
  );

/**
 * The real program against the sandbox sim, its pages reached through the web engine's own remote inspector
 * (switched on by the engine's environment variable), since the program has no test hooks. The host build
 * calls the sandbox broker at its fixed address, so host spec files own port 4000 in turn: they run serially.
 * Registers the file's hooks; each test gets a fresh user folder and inspector port, and its program is
 * stopped after it.
 */
export function useHostApp(simArgs: string[] = ['--market-interval', '0']) {
  test.describe.configure({ mode: 'serial' });
  test.skip(!process.env.DISPLAY, 'needs the test display (scripts/display.sh)');
  test.skip(!existsSync(appBinary), `needs the host binary ${appBinary}`);

  const pages: InspectedPage[] = [];
  const env = {
    sim: undefined as unknown as Sim,
    user: undefined as unknown as TestUser,
    app: undefined as HostProcess | undefined,
    port: 0,

    /** Starts the program for this test's user. */
    launch(): HostProcess {
      env.app = new HostProcess(env.user, appBinary);
      return env.app;
    },

    /** Waits for the one page whose address matches, and attaches to it. */
    async inspect(match: (url: string, target: Target) => boolean, what: string): Promise<InspectedPage> {
      const target = await waitFor(async () => (await targets(env.port)).find((t) => match(t.url, t)), what, 30_000);
      const page = await InspectedPage.attach(env.port, target);
      pages.push(page);
      return page;
    },

    /** Signs in through the sign-in page's own form and waits for the main window's page. */
    async signIn(signInPage: InspectedPage, who: DemoUser = DEMO_USERS.user): Promise<InspectedPage> {
      await untilShown(signInPage, 'input[placeholder="Enter your password"]', 'the sign-in form');
      await signInPage.evaluate(`(() => {
        const fill = (placeholder, value) => {
          const input = document.querySelector('input[placeholder="' + placeholder + '"]');
          input.value = value;
          input.dispatchEvent(new Event('input', { bubbles: true }));
        };
        fill('Enter your username', ${JSON.stringify(who.username)});
        fill('Enter your password', ${JSON.stringify(who.password)});
      })()`);
      // The button is enabled once the page has taken both values.
      const loginButton = `[...document.querySelectorAll('button[type="submit"]')].find((b) => b.textContent.trim() === 'Login')`;
      await waitFor(async () => (await signInPage.evaluate<boolean>(`${loginButton}?.disabled === false`)) || undefined, 'the Login button to be enabled');
      // The sign-in window hands over and closes, maybe before an answer to the click could come back.
      signInPage.fire(`${loginButton}.click()`);
      const main = await env.inspect(isMainPage, 'the main window page');
      await untilShown(main, '[data-testid="main-layout"]', 'the main layout');
      return main;
    },

    /** Unlocks trading with the PIN from the top bar's "Start Trading", typed into the dialog's own field. */
    async unlockTrading(main: InspectedPage, who: DemoUser = DEMO_USERS.user): Promise<void> {
      await main.evaluate(`[...document.querySelectorAll('[data-testid="top-bar"] button')].find((b) => b.textContent.includes('Start Trading')).click()`);
      await untilShown(main, '[role="dialog"] h3', 'the PIN dialog');
      await main.evaluate(`(() => {
        for (const key of ${JSON.stringify([...who.pin])}) document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
        document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      })()`);
      await untilShown(main, '[data-testid="top-bar"] button[aria-label="Logout trading"]', 'trading to be unlocked');
    },
  };

  test.beforeAll(async () => {
    // Waits while another host spec file holds the sandbox port.
    test.setTimeout(180_000);
    env.sim = await startSandboxSim(simArgs);
  });
  test.afterAll(async () => {
    await env.sim?.stop();
  });
  test.beforeEach(async () => {
    await env.sim.reset();
    env.user = new TestUser();
    env.port = await freePort();
    env.user.env.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${env.port}`;
  });
  test.afterEach(async () => {
    for (const p of pages.splice(0)) p.close();
    env.app?.stop();
    if (env.app) await env.app.exited;
    env.app = undefined;
    await env.user.disposeWhenReleased();
  });
  return env;
}
