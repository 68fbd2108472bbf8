import { expect, test, type Frame, type Page } from '../support/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { encryptPassword } from '../../ui/session/crypto/encryptPassword';
import { DEMO_USERS, REPO_DIR, startSim, type Sim } from '../support/sim';

// sim's chart page stand-in, framed by a page of sim's own origin as the browser build frames it.
let sim: Sim;
let token: string;

test.beforeAll(async () => {
  sim = await startSim({ staticDir: null });
  const passphrase = JSON.parse(readFileSync(join(REPO_DIR, 'config', 'build-settings.json'), 'utf8')).profiles.sandbox.passphrase;
  const res = await fetch(`${sim.baseUrl}/api/identity/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-HEADER': 't' },
    body: JSON.stringify({ username: DEMO_USERS.user.username, password: encryptPassword(DEMO_USERS.user.password, passphrase) }),
  });
  token = (await res.json()).data.token.accessToken;
});

test.afterAll(async () => {
  await sim?.stop();
});

test.afterEach(async () => {
  await sim.control('POST', '/reset', {});
});

const chartQuery = () =>
  new URLSearchParams({ symbol: 'IDX:BKNU', interval: 'D', theme: 'dark', toolbarbg: '1f222b', apibase: `${sim.baseUrl}/api/chart` }).toString();

/** Opens a parent page at `origin` framing the chart page at `src`; the parent keeps every message it hears. */
async function frameChart(page: Page, origin: string, src: string): Promise<Frame> {
  await page.goto(`${origin}/__sim/chart-page`);
  await page.evaluate(async (address) => {
    const w = window as unknown as { heard: Array<{ origin: string; data: unknown }> };
    w.heard = [];
    window.addEventListener('message', (e) => w.heard.push({ origin: e.origin, data: e.data }));
    document.body.innerHTML = '';
    const frame = document.createElement('iframe');
    frame.style.cssText = 'width:900px;height:420px;border:0';
    const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
    frame.src = address;
    document.body.appendChild(frame);
    await loaded;
  }, src);
  return page.frames().find((f) => f !== page.mainFrame())!;
}

const postToken = (page: Page, value: string, target: string) =>
  page.evaluate(([t, o]) => document.querySelector('iframe')!.contentWindow!.postMessage({ token: t }, o), [value, target]);
const heard = (page: Page) => page.evaluate(() => (window as unknown as { heard: Array<{ origin: string; data: unknown }> }).heard);

test('takes the token only from its parent and draws the daily candles', async ({ page }) => {
  const frame = await frameChart(page, sim.baseUrl, `/chart?${chartQuery()}`);
  const body = frame.locator('body');
  await expect(body).toHaveAttribute('data-state', 'waiting');
  await expect(frame.locator('#symbol')).toHaveText('IDX:BKNU');

  // A token from the frame's own window is not its parent's.
  await frame.evaluate((t) => window.postMessage({ token: t }, '*'), token);
  await page.waitForTimeout(300);
  await expect(body).toHaveAttribute('data-state', 'waiting');

  await postToken(page, token, sim.baseUrl);
  await expect(body).toHaveAttribute('data-state', 'drawn');
  // The whole generated past (280 trading days) and today.
  await expect(body).toHaveAttribute('data-candles', '281');
  // Something was painted on the canvas, not only its background.
  const colours = await frame.evaluate(() => {
    const c = document.querySelector('canvas')!;
    const d = c.getContext('2d')!.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set<number>();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  });
  expect(colours).toBeGreaterThan(3);
  expect(await heard(page)).toEqual([]);
});

test('reports an error to its parent when told to fail, or when its data request is refused', async ({ page }) => {
  await sim.control('POST', '/chart-page', { fail: true });
  await frameChart(page, sim.baseUrl, `/chart?${chartQuery()}`);
  await postToken(page, token, sim.baseUrl);
  await expect.poll(() => heard(page)).toEqual([{ origin: sim.baseUrl, data: { type: 'error', reason: 'failing on purpose' } }]);

  await sim.control('POST', '/chart-page', { fail: false });
  await frameChart(page, sim.baseUrl, `/chart?${chartQuery()}`);
  await postToken(page, 'not-a-token', sim.baseUrl);
  await expect.poll(() => heard(page)).toEqual([{ origin: sim.baseUrl, data: { type: 'error', reason: 'history answered 401' } }]);
});

test('sends the token to no other origin than its own', async ({ page }) => {
  const foreign = `http://localhost:${sim.port}/api/chart`;
  const query = new URLSearchParams({ symbol: 'IDX:BKNU', interval: 'D', theme: 'light', apibase: foreign }).toString();
  const asked: string[] = [];
  page.on('request', (r) => asked.push(r.url()));
  await frameChart(page, sim.baseUrl, `/chart?${query}`);
  await postToken(page, token, sim.baseUrl);
  await expect.poll(() => heard(page)).toEqual([
    { origin: sim.baseUrl, data: { type: 'error', reason: "the data address is not this page's origin" } },
  ]);
  expect(asked.filter((u) => u.startsWith(foreign))).toEqual([]);
});

test('cannot be framed by a page of another origin', async ({ page }) => {
  const frame = await frameChart(page, `http://localhost:${sim.port}`, `${sim.baseUrl}/chart?${chartQuery()}`);
  expect(await frame.locator('#chart').count()).toBe(0);
});
