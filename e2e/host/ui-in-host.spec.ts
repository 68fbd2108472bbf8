import { expect, test } from '@playwright/test';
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
  const preloaded = await main.evaluate<string[]>(`[...document.querySelectorAll('link[rel="modulepreload"]')].map((l) => l.href)`);
  expect(preloaded.length).toBeGreaterThan(0);
  expect(preloaded.every((href) => href.startsWith('app://localhost/assets/'))).toBe(true);
});
