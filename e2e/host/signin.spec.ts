import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, geometry, HostProcess, minSize, netWmState, TestUser, waitFor, xprop } from '../support/host';
import { DEMO_USERS, startSim, type Sim } from '../support/sim';

// The host build calls the sandbox broker at its fixed address, so these tests own port 4000 in turn.
test.describe.configure({ mode: 'serial' });

const appBinary = join(buildDir, 'host', 'app', 'vantrel');
const budi = DEMO_USERS.user;

let sim: Sim;
let user: TestUser;
let app: HostProcess | undefined;

test.skip(!process.env.DISPLAY, 'needs the test display (scripts/display.sh)');
test.skip(!existsSync(appBinary), `needs the host binary ${appBinary}`);

test.beforeAll(async () => {
  sim = await startSim({ port: 4000, staticDir: null });
});

test.afterAll(async () => {
  await sim?.stop();
});

test.beforeEach(async () => {
  await sim.reset();
  user = new TestUser();
});

test.afterEach(async () => {
  app?.stop();
  if (app) await app.exited;
  app = undefined;
  await user.disposeWhenReleased();
});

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

/** One pixel of a window, as [r, g, b] (0-255), read from the screen like a user sees it. */
function pixel(window: string, x: number, y: number): number[] | undefined {
  try {
    const out = execFileSync('import', ['-window', window, '-crop', `1x1+${x}+${y}`, 'txt:-'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const m = /srgba?\((\d+),(\d+),(\d+)/.exec(out);
    return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : undefined;
  } catch {
    return undefined;
  }
}

/**
 * Waits until the page has painted: a new web view shows a light blank area until then, while the
 * page starts in the dark theme. Keys typed before that would be lost.
 */
async function waitForPaint(window: string): Promise<void> {
  await waitFor(() => {
    const rgb = pixel(window, 20, 20);
    return rgb !== undefined && rgb[0] + rgb[1] + rgb[2] < 300;
  }, 'the page to paint', 30_000);
}

/** API calls sim answered, as "METHOD /api/path status" lines. */
const apiLog = () => sim.output.split('\n').filter((l) => l.includes(' /api/'));

async function signInThroughTheWindow(window: string) {
  await waitForPaint(window);
  xdotool('windowactivate', '--sync', window);
  // The user-name field has the focus when the page opens.
  xdotool('type', '--delay', '20', budi.username);
  xdotool('key', 'Tab');
  xdotool('type', '--delay', '20', budi.password);
  xdotool('key', 'Return');
}

test('without a session the main window hands over to the sign-in window', async () => {
  app = new HostProcess(user, appBinary);
  const auth = await onlyWindow(app, 'the sign-in window alone', isAuthWindow);
  expect(isMaximised(auth)).toBe(false);
  expect(geometry(auth)).toMatchObject({ width: 1024, height: 720 });
  expect(app.exitCode).toBeUndefined();
});

test("the sign-in window's close button in its drag bar closes it, ending the program", async () => {
  app = new HostProcess(user, appBinary);
  const auth = await onlyWindow(app, 'the sign-in window', isAuthWindow);
  await waitForPaint(auth);
  // The close button is the last 54 px of the 36 px high bar.
  xdotool('mousemove', '--window', auth, String(1024 - 27), '18');
  xdotool('click', '1');
  expect(await app.exited).toBe(0);
});

test('signing in opens the main window and closes the sign-in window, REST going through the host', async () => {
  app = new HostProcess(user, appBinary);
  const auth = await onlyWindow(app, 'the sign-in window', isAuthWindow);
  await signInThroughTheWindow(auth);

  const main = await onlyWindow(app, 'the main window alone', (w) => !isAuthWindow(w) && isMaximised(w));
  expect(minSize(main)).toEqual({ width: 1024, height: 720 });
  // The new main window restores the session from the refresh token the sign-in stored.
  await waitFor(() => apiLog().some((l) => l.startsWith('POST /api/identity/refresh 200')), 'the main window restoring the session');
  const log = apiLog();
  expect(log.some((l) => l.startsWith('POST /api/identity/login 200'))).toBe(true);
  // The page's own fetch would send a cross-origin preflight first; the host's HTTP plug-in sends none.
  expect(sim.output).not.toMatch(/^OPTIONS /m);
});

test('a second main window opens beside the first, unmaximised, and restores the shared session', async () => {
  app = new HostProcess(user, appBinary);
  const auth = await onlyWindow(app, 'the sign-in window', isAuthWindow);
  await signInThroughTheWindow(auth);
  const main = await onlyWindow(app, 'the main window', (w) => !isAuthWindow(w) && isMaximised(w));
  await waitFor(() => apiLog().some((l) => l.startsWith('POST /api/identity/refresh 200')), 'the main window signed in');
  const refreshesBefore = apiLog().filter((l) => l.startsWith('POST /api/identity/refresh 200')).length;
  await waitForPaint(main);
  xdotool('windowactivate', '--sync', main);

  // The title bar's multi-window button is the first control of the main window.
  xdotool('key', 'Tab', 'Return');
  const second = await waitFor(() => {
    const windows = app!.windows();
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
