import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { geometry, minSize, netWmState, waitFor, xprop, type HostProcess } from '../support/host';
import { isMainPage, isSignInPage, untilShown, useHostApp } from '../support/hostApp';
import { type InspectedPage } from '../support/inspector';
import { DEMO_USERS } from '../support/sim';

// The keyboard and the pointer act, as a user would; the engine's inspector only watches the page, so that
// no key is typed before the control it is meant for is drawn.
const host = useHostApp([]);
const budi = DEMO_USERS.user;

function xdotool(...args: string[]): void {
  execFileSync('xdotool', args, { stdio: 'ignore' });
}

const isMaximised = (w: string) => netWmState(w).some((s) => s.includes('MAXIMIZED'));

/** The fixed-size sign-in window: its minimum and maximum size are both 1024 x 720. */
function isAuthWindow(w: string): boolean {
  const hints = xprop(w, 'WM_NORMAL_HINTS');
  return /minimum size:\s*1024 by 720/.test(hints) && /maximum size:\s*1024 by 720/.test(hints);
}

async function onlyWindow(process: HostProcess, what: string, test: (w: string) => boolean): Promise<string> {
  return waitFor(() => {
    const windows = process.windows();
    return windows.length === 1 && test(windows[0]) ? windows[0] : undefined;
  }, what, 30_000);
}

/** The aria-label (or tag) of the control that has the focus in the page. */
const focused = (page: InspectedPage) =>
  page.evaluate<string | null>(`document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.getAttribute('placeholder') ?? document.activeElement?.tagName ?? null`);

async function untilFocused(page: InspectedPage, label: string): Promise<void> {
  await waitFor(async () => (await focused(page)) === label || undefined, `the focus on "${label}"`, 10_000).catch(async (e) => {
    throw new Error(`${(e as Error).message}; it is on ${await focused(page)}`);
  });
}

/** API calls sim answered, as "METHOD /api/path status" lines. */
const apiLog = () => host.sim.output.split('\n').filter((l) => l.includes(' /api/'));

async function signInThroughTheWindow(window: string) {
  const page = await host.inspect(isSignInPage, 'the sign-in page');
  xdotool('windowactivate', '--sync', window);
  // The user-name field has the focus when the page opens.
  await untilFocused(page, 'Enter your username');
  xdotool('type', '--delay', '20', budi.username);
  xdotool('key', 'Tab');
  xdotool('type', '--delay', '20', budi.password);
  xdotool('key', 'Return');
}

test('without a session the main window hands over to the sign-in window', async () => {
  const app = host.launch();
  const auth = await onlyWindow(app, 'the sign-in window alone', isAuthWindow);
  expect(isMaximised(auth)).toBe(false);
  expect(geometry(auth)).toMatchObject({ width: 1024, height: 720 });
  expect(app.exitCode).toBeUndefined();
});

test("the sign-in window's close button in its drag bar closes it, ending the program", async () => {
  const app = host.launch();
  const auth = await onlyWindow(app, 'the sign-in window', isAuthWindow);
  await untilShown(await host.inspect(isSignInPage, 'the sign-in page'), '[data-host-drag-region] button', 'the drag bar');
  // The close button is the last 54 px of the 36 px high bar.
  xdotool('mousemove', '--window', auth, String(1024 - 27), '18');
  xdotool('click', '1');
  expect(await app.exited).toBe(0);
});

test('signing in opens the main window and closes the sign-in window, REST going through the host', async () => {
  const app = host.launch();
  const auth = await onlyWindow(app, 'the sign-in window', isAuthWindow);
  await signInThroughTheWindow(auth);

  const main = await onlyWindow(app, 'the main window alone', (w) => !isAuthWindow(w) && isMaximised(w));
  expect(minSize(main)).toEqual({ width: 1024, height: 720 });
  // The new main window restores the session from the refresh token the sign-in stored.
  await waitFor(() => apiLog().some((l) => l.startsWith('POST /api/identity/refresh 200')), 'the main window restoring the session');
  const log = apiLog();
  expect(log.some((l) => l.startsWith('POST /api/identity/login 200'))).toBe(true);
  // The page's own fetch would send a cross-origin preflight first; the host's HTTP plug-in sends none.
  expect(host.sim.output).not.toMatch(/^OPTIONS /m);
});

test('a second main window opens beside the first, unmaximised, and restores the shared session', async () => {
  const app = host.launch();
  const auth = await onlyWindow(app, 'the sign-in window', isAuthWindow);
  await signInThroughTheWindow(auth);
  const main = await onlyWindow(app, 'the main window', (w) => !isAuthWindow(w) && isMaximised(w));
  await waitFor(() => apiLog().some((l) => l.startsWith('POST /api/identity/refresh 200')), 'the main window signed in');
  const refreshesBefore = apiLog().filter((l) => l.startsWith('POST /api/identity/refresh 200')).length;
  const page = await host.inspect(isMainPage, 'the main page');
  await untilShown(page, '[data-testid="title-bar"] button[aria-label="New window"]', 'the title bar');
  xdotool('windowactivate', '--sync', main);

  // The title bar's multi-window button is the first control of the main window.
  xdotool('key', 'Tab');
  await untilFocused(page, 'New window');
  xdotool('key', 'Return');
  const second = await waitFor(() => {
    const windows = app.windows();
    return windows.length === 2 ? windows.find((w) => w !== main) : undefined;
  }, 'a second window', 30_000);
  expect(isMaximised(second)).toBe(false);
  expect(minSize(second)).toEqual({ width: 1024, height: 720 });
  // Its own UI restores the session from the refresh token all windows share.
  await waitFor(
    () => apiLog().filter((l) => l.startsWith('POST /api/identity/refresh 200')).length > refreshesBefore,
    'the second window restoring the session',
  );
  expect(app.windows()).toContain(main);
});
