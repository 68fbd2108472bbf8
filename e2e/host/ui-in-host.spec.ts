import { expect, test } from '@playwright/test';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { createServer, type Socket } from 'node:net';
import { join } from 'node:path';
import { buildDir, HostProcess, netWmState, TestUser, waitFor } from '../support/host';
import { startSandboxSim } from '../support/market';
import { DEMO_USERS, type Sim } from '../support/sim';

// The real program with its embedded UI. Its page is reached through the web engine's own remote
// inspector (switched on by the engine's environment variable), since the program has no test hooks.
// The host build calls the sandbox broker at its fixed address, so these tests own port 4000 in turn.
test.describe.configure({ mode: 'serial' });

const appBinary = join(buildDir, 'host', 'app', 'vantrel');
const budi = DEMO_USERS.user;

test.skip(!process.env.DISPLAY, 'needs the test display (scripts/display.sh)');
test.skip(!existsSync(appBinary), `needs the host binary ${appBinary}`);

/** A bare WebSocket client (text frames only), enough for the inspector's JSON messages. */
class TextSocket {
  readonly #socket: Socket;
  #buffer = Buffer.alloc(0);
  #fragments: Buffer[] = [];
  #listener: ((text: string) => void) | undefined;
  /** Messages that came before a listener was set (the first may come with the handshake). */
  #early: string[] = [];
  closed = false;

  set onMessage(listener: (text: string) => void) {
    this.#listener = listener;
    for (const text of this.#early.splice(0)) listener(text);
  }

  private constructor(socket: Socket, head: Buffer) {
    this.#socket = socket;
    socket.on('data', (chunk: Buffer) => this.#read(chunk));
    socket.on('close', () => (this.closed = true));
    socket.on('error', () => (this.closed = true));
    if (head.length) this.#read(head);
  }

  static open(url: string): Promise<TextSocket> {
    const u = new URL(url);
    return new Promise((resolve, reject) => {
      const req = httpRequest({
        host: u.hostname,
        port: u.port,
        path: u.pathname + u.search,
        headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': randomBytes(16).toString('base64') },
      });
      req.on('upgrade', (_res, socket, head) => resolve(new TextSocket(socket, head)));
      req.on('response', (res) => reject(new Error(`no upgrade: ${res.statusCode}`)));
      req.on('error', reject);
      req.end();
    });
  }

  send(text: string): void {
    this.#frame(0x1, Buffer.from(text, 'utf8'));
  }

  close(): void {
    if (!this.closed) this.#socket.destroy();
    this.closed = true;
  }

  #frame(opcode: number, payload: Buffer): void {
    const mask = randomBytes(4);
    const len = payload.length;
    const head = len < 126 ? Buffer.from([0x80 | opcode, 0x80 | len]) : len < 65536 ? Buffer.alloc(4) : Buffer.alloc(10);
    if (len >= 126 && len < 65536) {
      head[0] = 0x80 | opcode;
      head[1] = 0x80 | 126;
      head.writeUInt16BE(len, 2);
    } else if (len >= 65536) {
      head[0] = 0x80 | opcode;
      head[1] = 0x80 | 127;
      head.writeBigUInt64BE(BigInt(len), 2);
    }
    const body = Buffer.from(payload);
    for (let i = 0; i < body.length; i++) body[i] ^= mask[i & 3];
    this.#socket.write(Buffer.concat([head, mask, body]));
  }

  #read(chunk: Buffer): void {
    this.#buffer = Buffer.concat([this.#buffer, chunk]);
    for (;;) {
      const b = this.#buffer;
      if (b.length < 2) return;
      let len = b[1] & 0x7f;
      let offset = 2;
      if (len === 126) {
        if (b.length < 4) return;
        len = b.readUInt16BE(2);
        offset = 4;
      } else if (len === 127) {
        if (b.length < 10) return;
        len = Number(b.readBigUInt64BE(2));
        offset = 10;
      }
      if (b.length < offset + len) return;
      const fin = (b[0] & 0x80) !== 0;
      const opcode = b[0] & 0x0f;
      const payload = b.subarray(offset, offset + len);
      this.#buffer = b.subarray(offset + len);
      if (opcode === 0x9) this.#frame(0xa, payload);
      else if (opcode === 0x8) this.close();
      else if (opcode === 0x1 || opcode === 0x0) {
        this.#fragments.push(Buffer.from(payload));
        if (fin) {
          const text = Buffer.concat(this.#fragments).toString('utf8');
          this.#fragments = [];
          if (this.#listener) this.#listener(text);
          else this.#early.push(text);
        }
      }
    }
  }
}

interface Target {
  name: string;
  url: string;
  socketPath: string;
}

/** One inspected page: evaluates expressions in it and hands back their values. */
class InspectedPage {
  #nextId = 1;
  /** The page's current target; a navigation may swap it for a new one. */
  #pageTarget: string | undefined;
  readonly #answers = new Map<number, { result?: Record<string, unknown>; error?: { message: string } }>();

  private constructor(
    readonly socket: TextSocket,
    readonly target: Target,
  ) {
    socket.onMessage = (text) => {
      const msg = JSON.parse(text);
      const params = msg.params ?? {};
      if (msg.method === 'Target.targetCreated' && params.targetInfo?.type === 'page' && !params.targetInfo.isProvisional) this.#pageTarget = params.targetInfo.targetId;
      if (msg.method === 'Target.didCommitProvisionalTarget') this.#pageTarget = params.newTargetId;
      if (msg.method === 'Target.targetDestroyed' && params.targetId === this.#pageTarget) this.#pageTarget = undefined;
      if (msg.method === 'Target.dispatchMessageFromTarget') {
        const inner = JSON.parse(params.message);
        if (typeof inner.id === 'number') this.#answers.set(inner.id, inner);
      }
    };
  }

  static async attach(port: number, target: Target): Promise<InspectedPage> {
    const page = new InspectedPage(await TextSocket.open(`ws://127.0.0.1:${port}${target.socketPath}`), target);
    await waitFor(() => page.#pageTarget, 'the inspector to announce the page');
    return page;
  }

  async #call(method: string, params: Record<string, unknown>, about = ''): Promise<Record<string, unknown>> {
    const id = this.#nextId++;
    const send = () => {
      const target = this.#pageTarget;
      if (target !== undefined) this.socket.send(JSON.stringify({ id, method: 'Target.sendMessageToTarget', params: { targetId: target, message: JSON.stringify({ id, method, params }) } }));
      return target;
    };
    let sentTo = send();
    const answer = await waitFor(() => {
      const a = this.#answers.get(id);
      if (a) return a;
      // A target that went away with the message (the page navigated) never answers: send it again.
      if (sentTo !== this.#pageTarget) sentTo = send();
      return undefined;
    }, `the answer to ${method}${about}`);
    if (answer.error) throw new Error(`${method}: ${answer.error.message}`);
    return answer.result!;
  }

  /** The value of an expression in the page; a promise is awaited. A thrown value is returned as `{thrown}`. */
  async evaluate<T = unknown>(expression: string): Promise<T> {
    const wrapped = `(async () => { try { return { value: await (${expression}) }; } catch (e) { return { thrown: typeof e === 'string' ? e : String(e) }; } })()`;
    const about = ` (${expression.slice(0, 80)})`;
    const first = (await this.#call('Runtime.evaluate', { expression: wrapped, returnByValue: false }, about)) as { result: { objectId?: string } };
    const settled = (await this.#call('Runtime.awaitPromise', { promiseObjectId: first.result.objectId, returnByValue: true }, about)) as {
      result: { value: { value?: unknown; thrown?: string } };
    };
    const out = settled.result.value;
    return (out.thrown !== undefined ? { thrown: out.thrown } : out.value) as T;
  }

  close(): void {
    this.socket.close();
  }
}

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const port = (server.address() as { port: number }).port;
  await new Promise((r) => server.close(r));
  return port;
}

const decode = (s: string) => s.replace(/&amp;/g, '&').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"');

/** The pages the inspector lists: name, address and the socket path to inspect it. */
async function targets(port: number): Promise<Target[]> {
  try {
    const res = await fetch(`http://127.0.0.1:${port}/`);
    const html = await res.text();
    const out: Target[] = [];
    const row = /<div class="targetname">(.*?)<\/div><div class="targeturl">(.*?)<\/div>.*?\+\s*'(\/socket\/\d+\/\d+\/WebPage)'/g;
    for (let m; (m = row.exec(html)); ) out.push({ name: decode(m[1]), url: decode(m[2]), socketPath: m[3] });
    return out;
  } catch {
    return [];
  }
}

let sim: Sim;
let user: TestUser;
let app: HostProcess | undefined;
let port = 0;
const pages: InspectedPage[] = [];

test.beforeAll(async () => {
  // Waits while another host spec file holds the sandbox port.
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

/** Waits for the one page whose address matches, and attaches to it. */
async function inspect(match: (url: string, target: Target) => boolean, what: string): Promise<InspectedPage> {
  const target = await waitFor(async () => (await targets(port)).find((t) => match(t.url, t)), what, 30_000);
  const page = await InspectedPage.attach(port, target);
  pages.push(page);
  return page;
}

const isSignInPage = (url: string) => url === 'app://localhost/login' || url.startsWith('app://localhost/login?');
const isMainPage = (url: string) => url.startsWith('app://localhost/') && !isSignInPage(url);

/** Until the page's script has drawn what the selector finds. */
const untilShown = (page: InspectedPage, selector: string, what: string) =>
  waitFor(async () => (await page.evaluate<boolean>(`document.querySelector(${JSON.stringify(selector)}) !== null`)) || undefined, what, 30_000);

/** Signs in through the sign-in page's own form and waits for the main window's page. */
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
  // The button is enabled once the page has taken both values.
  const loginButton = `[...document.querySelectorAll('button[type="submit"]')].find((b) => b.textContent.trim() === 'Login')`;
  await waitFor(async () => (await signInPage.evaluate<boolean>(`${loginButton}?.disabled === false`)) || undefined, 'the Login button to be enabled');
  await signInPage.evaluate(`${loginButton}.click()`);
  const main = await inspect(isMainPage, 'the main window page');
  await untilShown(main, '[data-testid="main-layout"]', 'the main layout');
  return main;
}

const lightState = (page: InspectedPage, name: string) =>
  page.evaluate<string | null>(`document.querySelector('[data-testid="connection-lights"] [data-connection="${name}"]')?.dataset.state ?? null`);

test('the embedded UI runs with the host flag on: the sign-in page draws its drag bar and a refused command rejects with the host\'s text', async () => {
  app = new HostProcess(user, appBinary);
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
  app = new HostProcess(user, appBinary);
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
  await main.evaluate(`[...document.querySelectorAll('[data-testid="top-bar"] button')].find((b) => b.textContent.includes('Start Trading')).click()`);
  await untilShown(main, '[role="dialog"] h3', 'the PIN dialog');
  await main.evaluate(`(() => {
    for (const key of ${JSON.stringify([...budi.pin])}) document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  })()`);
  await untilShown(main, '[data-testid="top-bar"] button[aria-label="Logout trading"]', 'trading to be unlocked');
  await waitFor(async () => (await lightState(main, 'trade')) === 'open' || undefined, 'the trade connection to open in the host', 30_000);
  const state = (await sim.control<{ connections: { endpoint: string; username: string }[] }>('GET', '/stream/state')).body.data!;
  expect(state.connections.map((c) => `${c.endpoint}:${c.username}`).sort()).toEqual(['market:budi', 'market:budi', 'trade:budi']);

  // Its Minimize button minimises this very window through the host.
  const windows = app.windows();
  expect(windows).toHaveLength(1);
  await main.evaluate(`document.querySelector('[data-testid="title-bar"] button[aria-label="Minimize"]').click()`);
  await waitFor(() => netWmState(windows[0]).includes('_NET_WM_STATE_HIDDEN') || undefined, 'the window to be minimised', 15_000);
});

test('a second main window opened while trading is unlocked takes the trading session over, asking no PIN', async () => {
  const logStart = sim.output.length;
  const apiLines = (prefix: string) => sim.output.slice(logStart).split('\n').filter((l) => l.startsWith(prefix));
  app = new HostProcess(user, appBinary);
  const main = await signIn(await inspect(isSignInPage, 'the sign-in page'));
  await untilShown(main, '[data-testid="title-bar"]', 'the title bar');
  await main.evaluate(`[...document.querySelectorAll('[data-testid="top-bar"] button')].find((b) => b.textContent.includes('Start Trading')).click()`);
  await untilShown(main, '[role="dialog"] h3', 'the PIN dialog');
  await main.evaluate(`(() => {
    for (const key of ${JSON.stringify([...budi.pin])}) document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  })()`);
  await untilShown(main, '[data-testid="top-bar"] button[aria-label="Logout trading"]', 'trading to be unlocked');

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
  app = new HostProcess(user, appBinary);
  const main = await signIn(await inspect(isSignInPage, 'the sign-in page'));
  await main.evaluate(`[...document.querySelectorAll('[data-testid="top-bar"] button')].find((b) => b.textContent.includes('Start Trading')).click()`);
  await untilShown(main, '[role="dialog"] h3', 'the PIN dialog');
  await main.evaluate(`(() => {
    for (const key of ${JSON.stringify([...budi.pin])}) document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  })()`);
  await untilShown(main, '[data-testid="top-bar"] button[aria-label="Logout trading"]', 'trading to be unlocked');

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
