import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { waitFor, type HostProcess } from '../support/host';
import { type InspectedPage } from '../support/inspector';
import { isMainPage, isSignInPage, untilShown, useHostApp } from '../support/hostApp';
import { SANDBOX_API_ORIGIN } from '../support/sim';
import { apiToken } from '../support/workspaces';

// A saved workspace opened inside the real program, and a widget dragged there with the desktop's own pointer.
const WIDGET = { id: '5d4c3b2a-1908-4f7e-8d6c-5b4a39281706', name: 'order_book', x: 120, y: 60, w: 330, h: 400, z: 10, data: { share: 'BKNU' } };

const host = useHostApp(['--market-interval', '0']);
const { inspect, signIn } = host;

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

/** Starts the program, signs in, and opens a seeded workspace holding WIDGET. */
async function openSeededDesk() {
  const app = host.launch();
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
  // The picker's button is drawn before the list is asked for, so wait for the selection the list brings.
  await waitFor(
    async () =>
      (await main
        .evaluate<boolean>(
          `(() => {
            const name = document.querySelector('[data-testid="workspace-picker-button"]')?.textContent.trim();
            return !!name && name !== 'Select Workspace' && !!localStorage.getItem('last-used-workspace');
          })()`,
        )
        .catch(() => false)) || undefined,
    'the first workspace list taken',
    30_000,
  );
  await main.evaluate(`(localStorage.setItem('last-used-workspace', ${JSON.stringify(id)}), (window.__beforeReload = true))`);
  main.fire('location.reload()');
  // The page before the reload may show the seeded workspace too (its list can be read after the seeding):
  // an edit made there would go with the reload.
  await waitFor(async () => (await main.evaluate<boolean>('window.__beforeReload !== true').catch(() => false)) || undefined, 'the reloaded page');
  const frame = `[data-testid="widget-frame"][data-widget-id="${WIDGET.id}"]`;
  await untilShown(main, `${frame} [data-testid="widget-header"]`, 'the seeded widget');
  return { app, main, token, id, frame };
}

/**
 * Drags the seeded widget by its header with the desktop's own pointer, 10 steps of (15, 8), and lets go.
 * Answers the place the last move aims at and a reader of the place the page draws.
 */
async function dragWidget({ app, main, frame }: { app: HostProcess; main: InspectedPage; frame: string }) {
  // Asked again while the reloaded document settles: an answer can meet the inspector between two scripts.
  const picked = () => main.evaluate<string>(`document.querySelector('[data-testid="workspace-picker-button"]').textContent.trim()`).catch(() => undefined);
  await waitFor(async () => (await picked()) === 'Host desk' || undefined, 'the seeded workspace in the picker');

  // The header's layout settles once its stock has loaded: a spot chosen before could end up under the price.
  await waitFor(
    async () =>
      (await main
        .evaluate<boolean>(
          `(() => {
            const header = document.querySelector(${JSON.stringify(`${frame} [data-testid="stock-header"]`)});
            return !!header && header.querySelector('[data-testid="stock-header-loading"]') === null &&
              header.querySelector('[data-testid="company-code"]')?.textContent.trim() === ${JSON.stringify(WIDGET.data.share)};
          })()`,
        )
        .catch(() => false)) || undefined,
    'the widget header to show its stock',
    30_000,
  );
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
  // While a drag runs the frame keeps its left and top and is moved by a transform: the drawn place is both.
  const drawnPlace = () =>
    main.evaluate<{ x: number; y: number }>(`(() => {
      const el = document.querySelector(${JSON.stringify(frame)});
      const t = getComputedStyle(el).transform;
      const m = t && t !== 'none' ? new DOMMatrixReadOnly(t) : { m41: 0, m42: 0 };
      return { x: parseFloat(el.style.left) + m.m41, y: parseFloat(el.style.top) + m.m42 };
    })()`);
  const ratio = await main.evaluate<number>('window.devicePixelRatio');
  const win = app.windows()[0]!;
  xdotool('windowactivate', '--sync', win);
  const at = (x: number, y: number) => xdotool('mousemove', '--window', win, String(Math.round(x * ratio)), String(Math.round(y * ratio)));
  const STEPS = 10;
  const step = { x: 15, y: 8 };
  at(header!.x, header!.y);
  xdotool('mousedown', '1');
  at(header!.x + step.x, header!.y + step.y);
  // The page has taken the press as the start of a drag before the rest of the moves go out.
  await waitFor(async () => ((await drawnPlace()).x !== WIDGET.x || undefined), 'the widget to follow the pointer', 30_000);
  for (let i = 2; i <= STEPS; i++) at(header!.x + i * step.x, header!.y + i * step.y);
  xdotool('mouseup', '1');
  const target = { x: WIDGET.x + STEPS * step.x, y: WIDGET.y + STEPS * step.y };
  return { target, drawnPlace };
}

test('a saved workspace opens in the host and a drag with the pointer moves its widget and saves the new place', async () => {
  const { app, main, token, id, frame } = await openSeededDesk();
  const { target, drawnPlace } = await dragWidget({ app, main, frame });

  // Saved means: the server holds the place the page draws after the last move, and nothing is left unsaved
  // (a save of an earlier place, or one still out, does not count).
  const place = await waitFor(
    async () => {
      const drawn = await drawnPlace();
      if (drawn.x < target.x - 10 || drawn.y < target.y - 10) return undefined;
      const pending = await main.evaluate<boolean>(`document.querySelector('[data-testid="workspace-save"]') !== null`);
      const stored = await storedWidget(token, id);
      return !pending && stored && stored.x === drawn.x && stored.y === drawn.y ? stored : undefined;
    },
    'the moved widget to be saved',
    40_000,
  );
  expect(place.x).toBeGreaterThanOrEqual(WIDGET.x + 140);
  expect(place.y).toBeGreaterThanOrEqual(WIDGET.y + 70);
  expect(await drawnPlace()).toEqual({ x: place.x, y: place.y });
});

test('a widget closed and the window closed within 1 s: the host waits for the save, and the server holds it', async () => {
  const { app, main, token, id, frame } = await openSeededDesk();

  // The widget's own close button, then at once the window's close, as its close button asks for it.
  await main.evaluate(`document.querySelector(${JSON.stringify(`${frame} [aria-label="Close widget"]`)}).click()`);
  main.fire(`window.__VANTREL_HOST__.invoke('plugin:window|close', { label: window.__VANTREL_HOST__.windowLabel })`);
  const started = Date.now();
  await app.exited;
  // The page answered well within the host's limit of 2 s.
  expect(Date.now() - started).toBeLessThan(2500);
  const res = await fetch(`${SANDBOX_API_ORIGIN}/api/workspace/workspaces`, { headers: { Authorization: `Bearer ${token}` } });
  const list = (await res.json()) as { data: { id: string; widgets: unknown[] }[] };
  expect(list.data.find((w) => w.id === id)?.widgets).toEqual([]);
});

test('a widget moved and the title bar\'s "Reload" pressed at once: the page saves before it reloads, and the server holds the move', async () => {
  const { app, main, token, id, frame } = await openSeededDesk();
  // Marks the drag's end once the page's own release handler has run (it starts the save timer).
  await main.evaluate(`window.addEventListener('mouseup', () => setTimeout(() => (window.__released = true)), { once: true })`);
  await dragWidget({ app, main, frame });
  await waitFor(async () => (await main.evaluate<boolean>('window.__released === true')) || undefined, 'the page to take the release');
  const moved = await main.evaluate<{ x: number; y: number }>(`(() => {
    const el = document.querySelector(${JSON.stringify(frame)});
    return { x: parseFloat(el.style.left), y: parseFloat(el.style.top) };
  })()`);
  expect(moved.x).not.toBe(WIDGET.x);
  // The page may be gone before an answer to the click could come back.
  main.fire(`[...document.querySelectorAll('[data-testid="title-bar"] button')].find((b) => b.textContent.trim() === 'Reload').click()`);
  await waitFor(
    async () => {
      const stored = await storedWidget(token, id);
      return stored && stored.x === moved.x && stored.y === moved.y ? stored : undefined;
    },
    'the server to hold the move',
    15_000,
  );
  // The reloaded page draws the widget where it was moved to.
  await untilShown(main, `${frame}[style*="left: ${moved.x}px"][style*="top: ${moved.y}px"]`, 'the widget at its new place after the reload');
});

test('the desktop ends the program (SIGTERM) with an edit pending: the pages save first, within the close\'s bound', async () => {
  const { app, main, token, id, frame } = await openSeededDesk();
  await main.evaluate(`document.querySelector(${JSON.stringify(`${frame} [aria-label="Close widget"]`)}).click()`);
  const started = Date.now();
  process.kill(app.pid, 'SIGTERM');
  expect(await app.exited).toBe(0);
  expect(Date.now() - started).toBeLessThan(2500);
  const res = await fetch(`${SANDBOX_API_ORIGIN}/api/workspace/workspaces`, { headers: { Authorization: `Bearer ${token}` } });
  const list = (await res.json()) as { data: { id: string; widgets: unknown[] }[] };
  expect(list.data.find((w) => w.id === id)?.widgets).toEqual([]);
});

test('signing out with two windows open: the second window\'s edit is saved before the session ends', async () => {
  const { main, id, frame } = await openSeededDesk();
  await main.evaluate(`document.querySelector('[data-testid="title-bar"] button[aria-label="New window"]').click()`);
  const second = await inspect((url, target) => isMainPage(url) && target.socketPath !== main.target.socketPath, 'the second window');
  await untilShown(second, `${frame} [aria-label="Close widget"]`, 'the seeded widget in the second window');
  // An edit in the second window, still on its save timer when the first window signs out.
  await second.evaluate(`document.querySelector(${JSON.stringify(`${frame} [aria-label="Close widget"]`)}).click()`);
  await main.evaluate(`[...document.querySelectorAll('[data-testid="top-bar"] button')].find((b) => b.textContent.includes('Profile menu')).click()`);
  await untilShown(main, '[data-testid="profile-menu"]', 'the profile menu');
  main.fire(`[...document.querySelectorAll('[data-testid="profile-menu"] button, [data-testid="profile-menu"] [role="menuitem"]')].find((b) => b.textContent.trim() === 'Exit').click()`);
  await inspect(isSignInPage, 'the sign-in window after the sign-out');
  const token = await apiToken(host.sim);
  const res = await fetch(`${SANDBOX_API_ORIGIN}/api/workspace/workspaces`, { headers: { Authorization: `Bearer ${token}` } });
  const list = (await res.json()) as { data: { id: string; widgets: unknown[] }[] };
  expect(list.data.find((w) => w.id === id)?.widgets).toEqual([]);
});
