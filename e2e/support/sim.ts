import type { BrowserContext } from '@playwright/test';
import { test } from './test';
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { request as httpsRequest } from 'node:https';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { pinPageClock } from './clock';
import { socketRedirectScript } from './socketRedirect.mjs';

export const REPO_DIR = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// VANTREL_SIM_BINARY points at a sim built elsewhere (an own build folder while developing).
export const SIM_BINARY = process.env.VANTREL_SIM_BINARY || join(REPO_DIR, 'build', 'sim', 'vantrel-sim');
export const BROWSER_BUILD_DIR = join(REPO_DIR, 'ui', 'dist', 'browser');

/** The demo users sim is seeded with (user name, password, PIN). */
export const DEMO_USERS = {
  user: { username: 'budi', password: 'Budi@2025', pin: '123456' },
  fastTrade: { username: 'siti', password: 'Siti@2025', pin: '234567' },
  fastTradeVip: { username: 'agus', password: 'Agus@2025', pin: '345678' },
  internal: { username: 'dewi', password: 'Dewi@2025', pin: '456789' },
  research: { username: 'rina', password: 'Rina@2025', pin: '567890' },
} as const;

export type AccountState = 'active' | 'next-locked' | 'locked' | 'password-expired';

export interface StartOptions {
  /** 0 picks a free port (the default); host tests use 4000, the host build's sandbox address. */
  port?: number;
  /** Folder served as the site (the browser build by default; null serves none). */
  staticDir?: string | null;
  seed?: number;
  /**
   * The session state sim starts pinned to (a `MarketStatus` value; closed unless given), so no test
   * follows the wall clock's Jakarta day. `null` lets the schedule run from `startTime`.
   */
  marketStatus?: number | null;
  /** Where sim's wall clock starts, e.g. "2026-12-16T10:30:00+07:00" (a fixed Wednesday evening by default). */
  startTime?: string;
  /** The HTTPS update endpoint's port (0: a free one). Without it only a sim on port 4000 has one, at 4443. */
  updatePort?: number;
  extraArgs?: string[];
}

/** A fixed moment of the Jakarta week at which sim's clock starts unless a test says otherwise. */
export const DEFAULT_START_TIME = '2026-12-16T19:30:00+07:00';

/** What `POST /__sim/garble` takes: answers of chosen API paths and frames of chosen types come back damaged. */
export interface GarbleScene {
  seed?: number;
  answers?: { paths: string[]; method?: string; mode?: 'data' | 'envelope' | 'repeat'; rate?: number };
  frames?: { types?: string[]; endpoint?: 'market' | 'trade'; mode?: 'fields' | 'shape' | 'repeat'; rate?: number };
}

export interface SimAnswer<T = unknown> {
  status: number;
  body: { data?: T; message?: string; [key: string]: unknown };
}

/** A running sandbox broker with its control surface under /__sim/. */
export class Sim {
  readonly port: number;
  readonly baseUrl: string;
  readonly #process: ChildProcess;
  #output: string;

  constructor(process: ChildProcess, port: number, output: string) {
    this.#process = process;
    this.port = port;
    this.baseUrl = `http://127.0.0.1:${port}`;
    this.#output = output;
  }

  get output(): string {
    return this.#output;
  }

  appendOutput(text: string): void {
    this.#output += text;
  }

  async control<T = unknown>(method: 'GET' | 'POST', path: string, body?: unknown): Promise<SimAnswer<T>> {
    const res = await fetch(`${this.baseUrl}/__sim${path}`, {
      method,
      headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    let parsed: SimAnswer<T>['body'] = {};
    try {
      parsed = text ? JSON.parse(text) : {};
    } catch {
      parsed = { message: text };
    }
    if (!res.ok) throw new Error(`sim ${method} ${path}: ${res.status} ${parsed.message ?? text}`);
    return { status: res.status, body: parsed };
  }

  /** Back to the seed state: accounts, tokens, codes, scenarios, clock. */
  reset(): Promise<SimAnswer> {
    return this.control('POST', '/reset', {});
  }

  /** The next `count` answers of one endpoint get this status (and message or whole body). */
  force(options: { path: string; status: number; method?: string; message?: string; body?: unknown; count?: number }): Promise<SimAnswer> {
    return this.control('POST', '/force', options);
  }

  /** Every API answer gets 401, 403 or 503 for `count` calls or `seconds`; status 0 stops it. */
  storm(options: { status: 0 | 401 | 403 | 503; count?: number; seconds?: number }): Promise<SimAnswer> {
    return this.control('POST', '/storm', options);
  }

  /** Slow answers; with `hold: 'request'` the request itself waits, unapplied, until the time is over. */
  delay(options: { ms: number; path?: string; method?: string; hold?: 'answer' | 'request' }): Promise<SimAnswer> {
    return this.control('POST', '/delay', options);
  }

  setAccountState(username: string, state: AccountState): Promise<SimAnswer> {
    return this.control('POST', '/account', { username, state });
  }

  /** The last one-time code sent for a user (what the user would read in the e-mail). */
  async lastOtp(username?: string): Promise<{ username: string; otp: string; email: string; token: string }> {
    const query = username ? `?username=${encodeURIComponent(username)}` : '';
    const answer = await this.control<{ username: string; otp: string; email: string; token: string }>('GET', `/otp${query}`);
    return answer.body.data!;
  }

  /** Pins the session state (a "status" frame goes out), or `null` to follow the schedule of sim's clock. */
  marketStatus(current: number | null): Promise<SimAnswer> {
    return this.control('POST', '/market/status', current === null ? { schedule: true } : { current });
  }

  /** Sets the garbling scene; `{}` stops it. */
  garble(scene: GarbleScene): Promise<SimAnswer> {
    return this.control('POST', '/garble', scene);
  }

  /** Publishes what the update endpoint offers (sim's own version, 1.0.0, until then). */
  publishUpdate(release: UpdateRelease): Promise<SimAnswer> {
    return this.control('POST', '/update', release);
  }

  async updateState(): Promise<{ manifestUrl: string; manifestFetches: number; packageDownloads: number }> {
    return (await this.control<{ manifestUrl: string; manifestFetches: number; packageDownloads: number }>('GET', '/update')).body.data!;
  }

  /** sim's wall clock, in epoch milliseconds. */
  async now(): Promise<number> {
    return (await this.control<{ millis: number }>('GET', '/clock')).body.data!.millis;
  }

  tokenLifetimes(lifetimes?: Record<string, number>): Promise<SimAnswer> {
    return lifetimes ? this.control('POST', '/token-lifetimes', lifetimes) : this.control('GET', '/token-lifetimes');
  }

  async stop(): Promise<void> {
    const proc = this.#process;
    if (proc.exitCode !== null || proc.signalCode !== null) return;
    await new Promise<void>((resolve) => {
      proc.once('exit', () => resolve());
      proc.kill('SIGTERM');
      setTimeout(() => {
        if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGKILL');
      }, 3000).unref();
    });
  }
}

export interface UpdateRelease {
  version: string;
  notes?: string;
  required?: boolean;
  /** The package's signature is well formed but false. */
  badSignature?: boolean;
  /** The installer appends "installed <version>" to <marksDir>/installed.log when it runs. */
  marksDir?: string;
  /** The program the installer starts once the one that ran it has ended. */
  relaunch?: string;
}

const LISTEN_LINE = /http:\/\/127\.0\.0\.1:(\d+)/;

/** Starts sim and resolves once it listens (it prints its base URL when ready). */
export async function startSim(options: StartOptions = {}): Promise<Sim> {
  if (!existsSync(SIM_BINARY)) throw new Error(`${SIM_BINARY} is missing; build it first (cmake --build build)`);
  const args = ['--port', String(options.port ?? 0)];
  const staticDir = options.staticDir === undefined ? BROWSER_BUILD_DIR : options.staticDir;
  if (staticDir) args.push('--static', staticDir);
  if (options.seed !== undefined) args.push('--seed', String(options.seed));
  args.push('--start-time', options.startTime ?? DEFAULT_START_TIME);
  if (options.updatePort !== undefined) args.push('--update-port', String(options.updatePort));
  const status = options.marketStatus === undefined ? 0 : options.marketStatus;
  if (status !== null) args.push('--market-status', String(status));
  // Later options win, so extraArgs may still choose their own.
  args.push(...(options.extraArgs ?? []));

  const proc = spawn(SIM_BINARY, args, { cwd: REPO_DIR, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let sim: Sim | undefined;
  return new Promise<Sim>((resolve, reject) => {
    const timer = setTimeout(() => {
      proc.kill('SIGKILL');
      reject(new Error(`sim did not report its address within 15 s:\n${output}`));
    }, 15_000);
    const onData = (chunk: Buffer) => {
      const text = chunk.toString('utf8');
      if (sim) {
        sim.appendOutput(text);
        return;
      }
      output += text;
      const match = LISTEN_LINE.exec(output);
      if (match) {
        clearTimeout(timer);
        sim = new Sim(proc, Number(match[1]), output);
        resolve(sim);
      }
    };
    proc.stdout!.on('data', onData);
    proc.stderr!.on('data', onData);
    proc.once('error', (err) => {
      clearTimeout(timer);
      reject(err);
    });
    proc.once('exit', (code, signal) => {
      if (sim) return;
      clearTimeout(timer);
      reject(new Error(`sim exited (${code ?? signal}) before listening:\n${output}`));
    });
  });
}

/** The sandbox API address compiled into the builds. */
export const SANDBOX_API_ORIGIN = 'http://127.0.0.1:4000';

/**
 * While the browser build calls the fixed sandbox address rather than its own origin, its API calls
 * are carried to the test's own sim (on a free port), so tests never share a broker.
 */
export async function routeSandboxApi(context: BrowserContext, sim: Sim): Promise<void> {
  if (sim.port === 4000) return;
  await context.route(`${SANDBOX_API_ORIGIN}/api/**`, async (route) => {
    const request = route.request();
    try {
      const response = await route.fetch({ url: sim.baseUrl + request.url().slice(SANDBOX_API_ORIGIN.length) });
      const origin = (await request.headerValue('origin')) ?? sim.baseUrl;
      await route.fulfill({ response, headers: { ...response.headers(), 'access-control-allow-origin': origin } });
    } catch {
      // The page went away (reload, closed tab, test end) while the call was in flight.
      await route.abort().catch(() => {});
    }
  });
}

/**
 * The browser build also opens its streams at the fixed sandbox address; the page's WebSocket is pointed
 * at the test's own sim instead (a routed socket cannot change its server's address).
 */
export async function routeSandboxStreams(context: BrowserContext, sim: Sim): Promise<void> {
  if (sim.port === 4000) return;
  await context.addInitScript({ content: socketRedirectScript(`ws://127.0.0.1:${sim.port}/`) });
}

/** Both of the above: the page talks only to the test's own sim, and its clock reads sim's day and hour. */
export async function routeSandboxToSim(context: BrowserContext, sim: Sim): Promise<void> {
  await routeSandboxApi(context, sim);
  await routeSandboxStreams(context, sim);
  await pinPageClock(context, await sim.now());
}

/**
 * One sim for the whole file, reset before each test, with every context's API and streams carried to it.
 * The answer stands for that sim once the file's tests run (it is started in `beforeAll`).
 */
export function useRoutedSim(options: StartOptions = {}): Sim {
  let current: Sim | undefined;
  test.beforeAll(async () => {
    current = await startSim(options);
  });
  test.afterAll(async () => {
    await current?.stop();
  });
  test.beforeEach(async ({ context }) => {
    await current!.reset();
    await routeSandboxToSim(context, current!);
  });
  return new Proxy({} as Sim, {
    get(_target, prop) {
      if (!current) throw new Error('the sim is started before the first test, not when the file loads');
      const value = Reflect.get(current, prop, current) as unknown;
      return typeof value === 'function' ? (value as (...a: unknown[]) => unknown).bind(current) : value;
    },
  });
}

/** The update address compiled into the sandbox builds. */
export const SANDBOX_UPDATE_ORIGIN = 'https://127.0.0.1:4443';
const SANDBOX_CA = join(REPO_DIR, 'config', 'sandbox-ca.pem');

/** GET over HTTPS, trusting only the sandbox CA (as the sandbox host build does). */
export function fetchSandboxTls(url: string): Promise<{ status: number; body: Buffer; contentType: string }> {
  return new Promise((resolve, reject) => {
    const req = httpsRequest(url, { ca: readFileSync(SANDBOX_CA) }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c: Buffer) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode ?? 0, body: Buffer.concat(chunks), contentType: String(res.headers['content-type'] ?? '') }));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end();
  });
}

/**
 * The browser build asks the fixed sandbox update address; its requests are carried to the test's own sim
 * (started with `updatePort`), whose HTTPS endpoint the test reaches trusting the sandbox CA, which the
 * browser does not know.
 */
export async function routeSandboxUpdates(context: BrowserContext, sim: Sim): Promise<void> {
  const base = new URL((await sim.updateState()).manifestUrl).origin;
  await context.route(`${SANDBOX_UPDATE_ORIGIN}/**`, async (route) => {
    const request = route.request();
    try {
      const answer = await fetchSandboxTls(base + request.url().slice(SANDBOX_UPDATE_ORIGIN.length));
      const origin = (await request.headerValue('origin')) ?? sim.baseUrl;
      await route.fulfill({ status: answer.status, body: answer.body, contentType: answer.contentType, headers: { 'access-control-allow-origin': origin } });
    } catch {
      await route.abort().catch(() => {});
    }
  });
}
