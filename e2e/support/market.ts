// Live-market helpers for browser tests: the page's streams pointed at the test's own sim, a record
// of every stream connection and its frames, sign-in and the trading PIN, and the account answers
// sim does not serve yet.
import { expect, type BrowserContext, type Locator, type Page, type WebSocket } from '@playwright/test';
import { REFRESH_TOKEN_KEY } from '../../ui/shell/config/tokens';
import { DEMO_USERS, SANDBOX_API_ORIGIN, startSim, type Sim } from './sim';
import { apiSignIn } from './workspaces';

export type DemoUser = (typeof DEMO_USERS)[keyof typeof DEMO_USERS];

/** `MarketStatus` values the tests set. */
export const MARKET_STATUS = { CLOSED: 0, FIRST_SESSION: 3 } as const;

/** A sim of the test's own on a free port whose market moves only when the test steps it. */
export function startMarketSim(): Promise<Sim> {
  return startSim({ port: 0, extraArgs: ['--market-interval', '0'] });
}

// The page's REST and streams go to the test's own sim (the helpers live with sim's).
export { routeSandboxStreams as routeStreamsToSim, routeSandboxToSim as routeAllToSim } from './sim';

export type StreamEndpoint = 'market' | 'trade';

/** One stream connection the page opened, with everything it sent and received. */
export interface StreamRecord {
  endpoint: StreamEndpoint;
  url: string;
  sent: string[];
  received: string[];
  closed: boolean;
  /** Order of opening across all connections of the page. */
  index: number;
}

/** Records every WebSocket of a page (attach before the page opens any). */
export class StreamLog {
  readonly records: StreamRecord[] = [];

  constructor(page: Page) {
    page.on('websocket', (ws: WebSocket) => this.#track(ws));
  }

  #track(ws: WebSocket): void {
    const path = new URL(ws.url()).pathname;
    const endpoint: StreamEndpoint = path === '/trade' ? 'trade' : 'market';
    const record: StreamRecord = { endpoint, url: ws.url(), sent: [], received: [], closed: false, index: this.records.length };
    this.records.push(record);
    ws.on('framesent', (f) => record.sent.push(String(f.payload)));
    ws.on('framereceived', (f) => record.received.push(String(f.payload)));
    ws.on('close', () => (record.closed = true));
  }

  of(endpoint: StreamEndpoint): StreamRecord[] {
    return this.records.filter((r) => r.endpoint === endpoint);
  }

  live(endpoint?: StreamEndpoint): StreamRecord[] {
    return this.records.filter((r) => !r.closed && (endpoint === undefined || r.endpoint === endpoint));
  }

  /** Commands other than the keep-alive, in the order sent, across the given connections. */
  static commands(records: readonly StreamRecord[]): string[] {
    return records.flatMap((r) => r.sent.filter((t) => t !== 'ping'));
  }
}

export const connectionLight = (page: Page, name: 'market' | 'order-book' | 'trade'): Locator =>
  page.locator(`[data-testid="connection-lights"] [data-connection="${name}"]`);

export async function expectAllLights(page: Page, state: string, names: readonly ('market' | 'order-book' | 'trade')[] = ['market', 'order-book', 'trade']): Promise<void> {
  for (const name of names) await expect(connectionLight(page, name)).toHaveAttribute('data-state', state, { timeout: 20_000 });
}

/** The top bar's Buy (F2), then the code typed into the window that opens; answers the window showing it. */
export async function openBuyWindow(page: Page, code: string): Promise<Locator> {
  await page.keyboard.press('F2');
  const win = page.getByTestId('company-window');
  await expect(win).toBeVisible();
  await win.getByRole('textbox', { name: 'Stock code' }).fill(code);
  await page.keyboard.press('Enter');
  await expect(win.getByTestId('company-code')).toHaveText(code);
  return win;
}

/** The same window, once its order form is drawn (the window opens on the order tab). */
export async function openOrderWindow(page: Page, code: string): Promise<Locator> {
  const win = await openBuyWindow(page, code);
  await expect(win.getByTestId('order-form')).toBeVisible();
  return win;
}

/** Opens the stock's company window by its shortcut and answers the window's portfolio card, on its Portfolio tab. */
export async function companyPortfolioCard(page: Page, code: string): Promise<Locator> {
  const card = (await openBuyWindow(page, code)).getByTestId('company-portfolio-card');
  await card.getByRole('tab', { name: 'Portfolio' }).click();
  return card;
}

/** The trading preferences as the server keeps them, with some fields changed for this page's context. */
export async function servePreferences(context: BrowserContext, sim: Sim, change: Record<string, unknown>): Promise<void> {
  await context.route('**/api/workspace/settings', async (route) => {
    if (route.request().method() !== 'GET') return route.fallback();
    const answer = await route.fetch({ url: route.request().url().replace(/^https?:\/\/[^/]+/, sim.baseUrl) });
    const body = await answer.json();
    if (body?.data) Object.assign(body.data, change);
    await route.fulfill({ response: answer, json: body });
  });
}

/** Requests the page sends from now on whose method and path match, as "METHOD /path" lines. */
export function countRequests(page: Page, method: string, path: RegExp): string[] {
  const seen: string[] = [];
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (r.method() === method && path.test(url.pathname)) seen.push(`${r.method()} ${url.pathname}`);
  });
  return seen;
}

/** A held key: one press and `repeats` key repeats on the focused element, then the release. */
export async function holdKey(page: Page, key: string, repeats = 4): Promise<void> {
  for (let i = 0; i <= repeats; i++) await page.keyboard.down(key);
  await page.keyboard.up(key);
}

const SIGN_IN_VIEWPORT = { width: 1366, height: 800 };

export interface SignInOptions {
  /** The window's size (1366 x 800 unless given). */
  viewport?: { width: number; height: number };
}

/** Fills the sign-in form the page shows and presses Login (what follows is the caller's to wait for). */
export async function sendSignIn(page: Page, username: string, password: string): Promise<void> {
  await page.getByPlaceholder('Enter your username').fill(username);
  await page.getByPlaceholder('Enter your password').fill(password);
  await page.getByRole('button', { name: 'Login', exact: true }).click();
}

/** Signs in through the sign-in page and waits for the main layout. */
export async function signIn(page: Page, sim: Sim, user: DemoUser = DEMO_USERS.user, options: SignInOptions = {}): Promise<void> {
  await page.setViewportSize(options.viewport ?? SIGN_IN_VIEWPORT);
  await page.goto(sim.baseUrl + '/');
  await expect(page.getByRole('heading', { name: 'Login ke Vantrel' })).toBeVisible();
  await sendSignIn(page, user.username, user.password);
  await expect(page.getByTestId('main-layout')).toBeVisible();
}

/**
 * Opens the main layout already signed in, for tests not about signing in: the back end's sign-in is
 * made from here and its refresh token left in the window's storage, where the sign-in page leaves it,
 * so the page starts as on a reload after signing in (one page load, no sign-in page to draw). Only
 * the first load of this page is given the token; reloads and other windows find what the page left.
 */
export async function openSignedIn(page: Page, sim: Sim, user: DemoUser = DEMO_USERS.user, options: SignInOptions = {}): Promise<void> {
  const { refreshToken } = await apiSignIn(sim, user);
  await page.setViewportSize(options.viewport ?? SIGN_IN_VIEWPORT);
  const seed = await page.addInitScript(
    ([key, token]) => sessionStorage.setItem(key, token),
    [REFRESH_TOKEN_KEY, refreshToken] as const,
  );
  try {
    await page.goto(sim.baseUrl + '/');
  } finally {
    await seed.dispose();
  }
  await expect(page.getByTestId('main-layout')).toBeVisible();
}

/** Opens the trading session with the PIN from the top bar's "Start Trading". */
export async function unlockTrading(page: Page, user: DemoUser = DEMO_USERS.user, options: { timeout?: number } = {}): Promise<void> {
  await page.getByTestId('top-bar').getByRole('button', { name: 'Start Trading' }).click();
  await expect(page.getByRole('dialog')).toBeVisible();
  // The dialog frame shows before its view has loaded; keys typed then would be lost.
  await expect(page.getByRole('heading', { name: 'Verifikasi PIN' })).toBeVisible();
  await page.keyboard.type(user.pin);
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' })).toBeVisible({ timeout: options.timeout ?? 10_000 });
}

export interface Holding {
  code: string;
  /** Shares. */
  total: number;
  avgPrice: number;
}

/**
 * Answers the account's positions and balance, which sim does not serve yet, so the views that price
 * holdings live have something to show. Registered after the sim route, so these two win.
 */
export async function serveAccount(context: BrowserContext, holdings: readonly Holding[], cash: number): Promise<void> {
  const answer = async (route: import('@playwright/test').Route, data: unknown) => {
    const origin = (await route.request().headerValue('origin')) ?? '*';
    await route.fulfill({
      status: 200,
      contentType: 'application/json',
      headers: { 'access-control-allow-origin': origin },
      body: JSON.stringify({ data, message: 'Success' }),
    });
  };
  await context.route(`${SANDBOX_API_ORIGIN}/api/portfolio/stock`, (route) =>
    answer(route, holdings.map((h) => ({ code: h.code, available: h.total, total: h.total, avgPrice: h.avgPrice, price: h.avgPrice }))),
  );
  await context.route(`${SANDBOX_API_ORIGIN}/api/portfolio/balance`, (route) =>
    answer(route, { totalCash: cash, cash, maxLimit: cash, open: 0, rdnCash: cash, potensial: cash, multiplier: 1, doneBuy: 0, doneSell: 0, useMaxLimit: 0 }),
  );
}

/** The current price of the last "price" frame for `code` among the given connections, if any. */
export function lastPrice(records: readonly StreamRecord[], code: string): number | undefined {
  let current: number | undefined;
  for (const r of records) {
    for (const frame of r.received) {
      if (!frame.startsWith(`price$${code}|`)) continue;
      current = Number(frame.slice(`price$${code}|`.length).split('|')[0]);
    }
  }
  return current;
}

/** Digits of a shown amount ("Rp 12.345" -> 12345). */
export const shownAmount = (text: string): number => Number(text.replace(/[^\d]/g, ''));

/**
 * sim on the host build's fixed sandbox port. Another spec file may hold the port for its whole run (host
 * files run in parallel workers), so the start is retried until the port is free or `waitMs` has passed.
 */
export async function startSandboxSim(extraArgs: string[] = [], waitMs = 170_000): Promise<Sim> {
  const deadline = Date.now() + waitMs;
  for (;;) {
    try {
      return await startSim({ port: 4000, staticDir: null, extraArgs });
    } catch (error) {
      if (!/Address already in use/.test(String(error)) || Date.now() > deadline) throw error;
      await new Promise((r) => setTimeout(r, 250));
    }
  }
}
