import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, HostProcess, TestUser, waitFor } from '../support/host';
import { freePort, InspectedPage, targets, type Target } from '../support/inspector';
import { startSandboxSim } from '../support/market';
import { DEMO_USERS, SANDBOX_API_ORIGIN, type Sim } from '../support/sim';

// A saved workspace opened inside the real program, and a widget dragged there with the desktop's own pointer.
test.describe.configure({ mode: 'serial' });

const appBinary = join(buildDir, 'host', 'app', 'vantrel');
const budi = DEMO_USERS.user;
const WIDGET = { id: '5d4c3b2a-1908-4f7e-8d6c-5b4a39281706', name: 'order_book', x: 120, y: 60, w: 330, h: 400, z: 10, data: { share: 'BKNU' } };

test.skip(!process.env.DISPLAY, 'needs the test display (scripts/display.sh)');
test.skip(!existsSync(appBinary), `needs the host binary ${appBinary}`);

let sim: Sim;
let user: TestUser;
let app: HostProcess | undefined;
let port = 0;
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
  port = await freePort();
  user.env.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${port}`;
});

test.afterEach(async () => {
  for (const p of pages.splice(0)) p.close();
  app?.stop();
  if (app) await app.exited;
  app = undefined;
  await user.disposeWhenReleased();
});

async function inspect(match: (url: string, target: Target) => boolean, what: string): Promise<InspectedPage> {
  const target = await waitFor(async () => (await targets(port)).find((t) => match(t.url, t)), what, 30_000);
  const page = await InspectedPage.attach(port, target);
  pages.push(page);
  return page;
}

const isSignInPage = (url: string) => url === 'app://localhost/login' || url.startsWith('app://localhost/login?');
const isMainPage = (url: string) => url.startsWith('app://localhost/') && !isSignInPage(url);
// A call that meets the page between two documents (a reload) is asked again.
const untilShown = (page: InspectedPage, selector: string, what: string) =>
  waitFor(
    async () => (await page.evaluate<boolean>(`document.querySelector(${JSON.stringify(selector)}) !== null`).catch(() => false)) || undefined,
    what,
    30_000,
  );

async function signIn(signInPage: InspectedPage): Promise<InspectedPage> {
  await untilShown(signInPage, 'input[placeholder="Enter your password"]', 'the sign-in form');
  await signInPage.evaluate(`(() => {
    const fill = (placeholder, value) => {
      const input = document.querySelector('input[placeholder="' + placeholder + '"]');
      input.value = value;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    };
    fill('Enter your username', ${JSON.stringify(budi.username)});
    fill('Enter your password', ${JSON.stringify(budi.password)});
  })()`);
  const loginButton = `[...document.querySelectorAll('button[type="submit"]')].find((b) => b.textContent.trim() === 'Login')`;
  await waitFor(async () => (await signInPage.evaluate<boolean>(`${loginButton}?.disabled === false`)) || undefined, 'the Login button to be enabled');
  signInPage.fire(`${loginButton}.click()`);
  const main = await inspect(isMainPage, 'the main window page');
  await untilShown(main, '[data-testid="main-layout"]', 'the main layout');
  return main;
}

/** The user's own access token, from a refresh with the refresh token the host window keeps. */
async function accessToken(main: InspectedPage): Promise<string> {
  const refreshToken = await main.evaluate<string>(`localStorage.getItem('app-jid')`);
  const res = await fetch(`${SANDBOX_API_ORIGIN}/api/identity/refresh`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ refreshToken }),
  });
  expect(res.status).toBe(200);
  return ((await res.json()) as { data: { token: { accessToken: string } } }).data.token.accessToken;
}

async function storedWidget(bearer: string, id: string) {
  const res = await fetch(`${SANDBOX_API_ORIGIN}/api/workspace/workspaces`, { headers: { Authorization: `Bearer ${bearer}` } });
  const list = (await res.json()) as { data: { id: string; widgets: { id: string; x: number; y: number }[] }[] };
  return list.data.find((w) => w.id === id)?.widgets.find((w) => w.id === WIDGET.id);
}

const xdotool = (...args: string[]) => execFileSync('xdotool', args, { stdio: 'ignore' });

test('a saved workspace opens in the host and a drag with the pointer moves its widget and saves the new place', async () => {
  app = new HostProcess(user, appBinary);
  const main = await signIn(await inspect(isSignInPage, 'the sign-in page'));
  const token = await accessToken(main);
  const seeded = await fetch(`${SANDBOX_API_ORIGIN}/api/workspace/workspaces`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ name: 'Host desk', widgets: [WIDGET] }),
  });
  expect(seeded.status).toBe(200);
  const id = ((await seeded.json()) as { data: { id: string } }).data.id;

  // The list is read when the top bar mounts: the last-used mark picks the seeded workspace on a reload.
  // Set only once the first list has been taken, or its selection would write its own mark over this one.
  await untilShown(main, '[data-testid="workspace-picker-button"]', 'the workspace picker');
  await main.evaluate(`localStorage.setItem('last-used-workspace', ${JSON.stringify(id)})`);
  main.fire('location.reload()');
  const frame = `[data-testid="widget-frame"][data-widget-id="${WIDGET.id}"]`;
  await untilShown(main, `${frame} [data-testid="widget-header"]`, 'the seeded widget');
  expect(await main.evaluate(`document.querySelector('[data-testid="workspace-picker-button"]').textContent.trim()`)).toBe('Host desk');

  // A spot of the header strip on none of the kind's own controls.
  const header = await main.evaluate<{ x: number; y: number } | null>(`(() => {
    const header = document.querySelector(${JSON.stringify(`${frame} [data-testid="widget-header"]`)});
    const r = header.getBoundingClientRect();
    const y = r.top + r.height / 2;
    for (let x = r.right - 40; x > r.left; x -= 4) {
      const hit = document.elementFromPoint(x, y);
      if (hit && (hit === header || hit === header.firstElementChild || hit.matches('[data-testid=widget-header-controls]'))) return { x: Math.round(x), y: Math.round(y) };
    }
    return null;
  })()`);
  expect(header).not.toBeNull();
  const ratio = await main.evaluate<number>('window.devicePixelRatio');
  const win = app.windows()[0]!;
  xdotool('windowactivate', '--sync', win);
  const at = (x: number, y: number) => xdotool('mousemove', '--window', win, String(Math.round(x * ratio)), String(Math.round(y * ratio)));
  at(header!.x, header!.y);
  xdotool('mousedown', '1');
  for (let i = 1; i <= 10; i++) at(header!.x + i * 15, header!.y + i * 8);
  xdotool('mouseup', '1');

  const place = await waitFor(
    async () => {
      const w = await storedWidget(token, id);
      return w && (w.x !== WIDGET.x || w.y !== WIDGET.y) ? w : undefined;
    },
    'the moved widget to be saved',
    20_000,
  );
  expect(place.x).toBeGreaterThanOrEqual(WIDGET.x + 140);
  expect(place.y).toBeGreaterThanOrEqual(WIDGET.y + 70);
  const drawn = await main.evaluate<{ x: number; y: number }>(`(() => { const el = document.querySelector(${JSON.stringify(frame)}); return { x: parseFloat(el.style.left), y: parseFloat(el.style.top) }; })()`);
  expect(drawn).toEqual({ x: place.x, y: place.y });
});
