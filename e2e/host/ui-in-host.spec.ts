import { expect, test } from '@playwright/test';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { netWmState, waitFor } from '../support/host';
import { type InspectedPage } from '../support/inspector';
import { isMainPage, isSignInPage, untilShown, useHostApp } from '../support/hostApp';

// The real program with its embedded UI. Its page is reached through the web engine's own remote
// inspector (switched on by the engine's environment variable), since the program has no test hooks.
// The host build calls the sandbox broker at its fixed address, so these tests own port 4000 in turn.
const host = useHostApp(['--market-interval', '0']);
const { inspect, signIn, unlockTrading } = host;

const lightState = (page: InspectedPage, name: string) =>
  page.evaluate<string | null>(`document.querySelector('[data-testid="connection-lights"] [data-connection="${name}"]')?.dataset.state ?? null`);

test('the embedded UI runs with the host flag on: the sign-in page draws its drag bar and a refused command rejects with the host\'s text', async () => {
  const app = host.launch();
  const page = await inspect(isSignInPage, 'the sign-in page');
  await untilShown(page, 'input[placeholder="Enter your username"]', 'the sign-in form');
  expect(await page.evaluate('window.__VANTREL_IN_HOST__')).toBe(true);
  expect(await page.evaluate('location.origin')).toBe('app://localhost');
  // Only in the host: the window's own drag bar across the top, with its close button.
  expect(await page.evaluate(`document.querySelectorAll('[data-host-drag-region]').length > 0`)).toBe(true);

  // A command the permission table has no row for is refused before any plug-in runs, with the exact text.
  for (const key of ['plugin:fs|read_file', 'plugin:updater|download_and_install', 'plugin:window|no_such_command']) {
    expect(await page.evaluate(`window.__VANTREL_HOST__.invoke(${JSON.stringify(key)}, {})`)).toEqual({ thrown: `Command ${key} not allowed by ACL` });
  }
  // An allowed one answers, through the same bridge.
  expect(await page.evaluate(`window.__VANTREL_HOST__.invoke('plugin:window|get_all_windows')`)).toEqual(expect.arrayContaining([expect.any(String)]));
  expect(app.exitCode).toBeUndefined();
});

test('signed in inside the host: the title bar is drawn and works, and the three connections open through the host', async () => {
  const app = host.launch();
  const main = await signIn(await inspect(isSignInPage, 'the sign-in page'));
  expect(await main.evaluate('window.__VANTREL_IN_HOST__')).toBe(true);
  // The title bar is drawn only in the host, with the window buttons.
  await untilShown(main, '[data-testid="title-bar"]', 'the title bar');
  const labels = await main.evaluate<string[]>(`[...document.querySelectorAll('[data-testid="title-bar"] button[aria-label]')].map((b) => b.getAttribute('aria-label'))`);
  expect(labels).toEqual(['New window', 'Minimize', 'Maximize', 'Close']);

  for (const name of ['market', 'order-book']) {
    await waitFor(async () => (await lightState(main, name)) === 'open' || undefined, `the ${name} connection to open in the host`, 30_000);
  }

  // The PIN unlocks trading in the host too, and the trade connection opens.
  await unlockTrading(main);
  await waitFor(async () => (await lightState(main, 'trade')) === 'open' || undefined, 'the trade connection to open in the host', 30_000);
  const state = (await host.sim.control<{ connections: { endpoint: string; username: string }[] }>('GET', '/stream/state')).body.data!;
  expect(state.connections.map((c) => `${c.endpoint}:${c.username}`).sort()).toEqual(['market:budi', 'market:budi', 'trade:budi']);

  // Its Minimize button minimises this very window through the host.
  const windows = app.windows();
  expect(windows).toHaveLength(1);
  await main.evaluate(`document.querySelector('[data-testid="title-bar"] button[aria-label="Minimize"]').click()`);
  await waitFor(() => netWmState(windows[0]).includes('_NET_WM_STATE_HIDDEN') || undefined, 'the window to be minimised', 15_000);
});

test('a second main window opened while trading is unlocked takes the trading session over, asking no PIN', async () => {
  const logStart = host.sim.output.length;
  const apiLines = (prefix: string) => host.sim.output.slice(logStart).split('\n').filter((l) => l.startsWith(prefix));
  const app = host.launch();
  const main = await signIn(await inspect(isSignInPage, 'the sign-in page'));
  await untilShown(main, '[data-testid="title-bar"]', 'the title bar');
  await unlockTrading(main);

  await main.evaluate(`document.querySelector('[data-testid="title-bar"] button[aria-label="New window"]').click()`);
  const second = await inspect(
    (url, target) => isMainPage(url) && target.socketPath !== main.target.socketPath,
    'the second window, handed the trading session in its address',
  );
  // Its own copy of the UI is trading at once: nobody typed a PIN there.
  await untilShown(second, '[data-testid="top-bar"] button[aria-label="Logout trading"]', 'trading unlocked in the second window');
  // The token was read once and has left the address, so no later reload can bring trading back.
  expect(await second.evaluate<string>('location.href')).toBe('app://localhost/');
  expect(await second.evaluate<boolean>(`sessionStorage.getItem('app-tjid') !== null`)).toBe(true);
  expect(await second.evaluate<boolean>(`document.querySelector('[role="dialog"]') === null`)).toBe(true);
  expect(apiLines('POST /api/identity/trade/login ')).toHaveLength(1);
  await waitFor(() => apiLines('POST /api/identity/trade/refresh 200').length > 0 || undefined, 'the second window refreshing the handed-over session');
  expect(app.windows()).toHaveLength(2);
});

test('code loaded on demand comes from the embedded table: the company window and its order tab open inside the host', async () => {
  const app = host.launch();
  const main = await signIn(await inspect(isSignInPage, 'the sign-in page'));
  await unlockTrading(main);

  // Neither the window nor its tab is part of the page's first script.
  expect(await main.evaluate<boolean>(`document.querySelector('[data-testid="company-window"]') === null`)).toBe(true);
  await main.evaluate(`[...document.querySelectorAll('[data-testid="top-bar"] button')].find((b) => b.textContent.trim().startsWith('Buy')).click()`);
  await untilShown(main, '[data-testid="company-window"] [data-testid="company-order-tab"]', 'the company window with its order tab');
  // Nothing is left waiting or failed, and the chunks came over the application scheme.
  expect(await main.evaluate<number>(`document.querySelectorAll('[data-testid="lazy-view"]').length`)).toBe(0);
  // Chunks are imported relative to the entry (the build writes no preload links), so they come over the
  // application scheme the entry came over; the web view keeps no resource timings for that scheme.
  const entry = await main.evaluate<string[]>(`[...document.querySelectorAll('script[type="module"][src]')].map((s) => s.src)`);
  expect(entry.length).toBeGreaterThan(0);
  expect(entry.every((href) => href.startsWith('app://localhost/assets/'))).toBe(true);
  expect(await main.evaluate<string>('location.origin')).toBe('app://localhost');
});

/** Until stopped, the longest the page took to answer a trivial expression: a held page thread shows here. */
function watchResponsiveness(page: InspectedPage): { stop: () => Promise<number> } {
  let running = true;
  let longest = 0;
  const loop = (async () => {
    while (running) {
      const started = Date.now();
      await page.evaluate('1');
      longest = Math.max(longest, Date.now() - started);
      await new Promise((r) => setTimeout(r, 100));
    }
  })();
  return {
    stop: async () => {
      running = false;
      await loop;
      return longest;
    },
  };
}

test('trade sounds play in the host: its media registry is ready before the first sound, which plays to its end without holding the page', async () => {
  test.setTimeout(180_000);
  const app = host.launch();
  // A first start builds the media registry off the page's thread, before any page plays a sound; the web
  // process then reads it instead of scanning every plug-in on the page's thread (which held it for seconds).
  const registryDir = join(host.user.root, 'cache', 'gstreamer-1.0');
  const registry = () => (existsSync(registryDir) ? readdirSync(registryDir).find((f) => /^registry\.[\w-]+\.bin$/.test(f)) : undefined);
  const file = await waitFor(registry, 'the media registry', 60_000);
  const written = statSync(join(registryDir, file)).mtimeMs;
  const main = await signIn(await inspect(isSignInPage, 'the sign-in page'));

  await main.evaluate(`[...document.querySelectorAll('[data-testid="side-bar"] button')].find((b) => (b.getAttribute('aria-label') ?? b.textContent).trim() === 'Settings').click()`);
  await untilShown(main, '[data-testid="settings-menu"]', 'the settings dialog');
  await main.evaluate(`[...document.querySelectorAll('[data-testid="settings-menu"] button')].find((b) => b.textContent.trim() === 'Trading Preferences').click()`);
  // The window's own player of the match sound has loaded (its button waits for that).
  const play = `document.querySelector('[data-testid="sound-row"][data-sound="match"] button[aria-label^="Play"]')`;
  await waitFor(async () => (await main.evaluate<boolean>(`${play}?.disabled === false`)) || undefined, 'the match sound to load', 60_000);
  expect(statSync(join(registryDir, file)).mtimeMs).toBe(written);

  // What every element the page plays goes through; no user gesture is needed in the application's window.
  await main.evaluate(`(() => {
    window.__played = [];
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      for (const e of ['playing', 'ended', 'error']) this.addEventListener(e, () => window.__played.push(e), { once: true });
      return play.call(this).catch((err) => { window.__played.push('refused: ' + err.name); throw err; });
    };
  })()`);
  const responsiveness = watchResponsiveness(main);
  main.fire(`${play}.click()`);
  const played = await waitFor(async () => {
    const events = await main.evaluate<string[]>('window.__played');
    return events.some((e) => e === 'ended' || e === 'error' || e.startsWith('refused')) ? events : undefined;
  }, 'the sound to play to its end', 30_000);
  expect(played).toEqual(['playing', 'ended']);
  // The player is ready for the next sound, with no error recorded.
  await waitFor(async () => (await main.evaluate<boolean>(`${play}?.disabled === false`)) || undefined, 'the player to be ready again');
  expect(await responsiveness.stop()).toBeLessThan(3000);
  expect(app.exitCode).toBeUndefined();
});
