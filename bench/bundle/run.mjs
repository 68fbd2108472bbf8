#!/usr/bin/env node
// Prints the script and stylesheet bytes of both UI builds, raw and after Brotli, beside the figures of the
// reference build (JS 1,471,153 B, CSS 130,488 B), and what each window's first screen loads.
//
// A first screen is measured by loading the window's address in headless Chromium (Debian's) against a
// sandbox broker that serves the build, and adding up every script the page requested before the screen
// showed: the sign-in window at "/login" until its form shows; the main window as a fresh load of "/" with
// a session (the way a new main window starts) on an empty workspace, until the layout, top bar, side bar,
// status bar, the top bar's workspace picker and the empty canvas show; three loads, the largest judged. Beside it,
// without a target, what the same load fetches until the demo user's default workspace has drawn its widgets.
// The host build is loaded the same way in the browser: its chunk graph is the host's.
// Run after `node scripts/build-ui.mjs` and with sim built (build/sim/vantrel-sim or VANTREL_SIM_BINARY).
import { socketRedirectScript } from '../../e2e/support/socketRedirect.mjs';
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';
import { chromium } from '@playwright/test';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const REFERENCE = { js: 1_471_153, css: 130_488 };
// The goal is the first screens; the whole build stays at or below the reference build's script bytes.
const TARGETS = { signIn: 150_000, main: 300_000, totalJs: REFERENCE.js };
const SIM = process.env.VANTREL_SIM_BINARY || join(root, 'build', 'sim', 'vantrel-sim');
const SANDBOX_API = 'http://127.0.0.1:4000';
const USER = { username: 'budi', password: 'Budi@2025' };
const MAIN_RUNS = 3;
const LAST_USED_KEY = 'last-used-workspace';

function filesUnder(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

const brotli = (bytes) =>
  brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }).length;
const fmt = (n) => n.toLocaleString('en-US');
const ratio = (a, b) => (a / b).toFixed(3);
const verdict = (value, limit) => `${value <= limit ? 'met' : 'NOT MET'} (≤ ${fmt(limit)} B)`;

function startSim(staticDir) {
  return new Promise((resolve, reject) => {
    const proc = spawn(SIM, ['--port', '0', '--static', staticDir], { cwd: root, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const onData = (d) => {
      out += d.toString();
      const m = /listening on (\S+)/.exec(out);
      if (m) resolve({ proc, baseUrl: m[1].replace(/\/$/, '') });
    };
    proc.stdout.on('data', onData);
    proc.stderr.on('data', onData);
    proc.on('exit', (code) => reject(new Error(`sim exited (${code}): ${out}`)));
  });
}

/** The page talks only to this sim: REST by routing, streams by pointing the page's WebSocket at it. */
async function routeToSim(context, baseUrl) {
  const port = new URL(baseUrl).port;
  await context.route(`${SANDBOX_API}/api/**`, async (route) => {
    const request = route.request();
    try {
      const response = await route.fetch({ url: baseUrl + request.url().slice(SANDBOX_API.length) });
      await route.fulfill({ response, headers: { ...response.headers(), 'access-control-allow-origin': baseUrl } });
    } catch {
      await route.abort().catch(() => {});
    }
  });
  await context.addInitScript({ content: socketRedirectScript(`ws://127.0.0.1:${port}/`) });
}

/** Scripts the page requests from now until `shown` resolves, with their bytes. */
async function scriptsUntil(page, dist, shown) {
  const requested = new Set();
  const onRequest = (request) => {
    const path = new URL(request.url()).pathname;
    if (path.endsWith('.js')) requested.add(path);
  };
  page.on('request', onRequest);
  await shown();
  page.off('request', onRequest);
  return [...requested].map((path) => ({ path, bytes: statSync(join(dist, path)).size }));
}

async function measureWindows(dist) {
  const sim = await startSim(dist);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--no-first-run'] });
  try {
    let signIn = [];
    let defaultWorkspace = [];
    const mains = [];
    {
      // Before any empty workspace exists, so the demo user's default one shows.
      const context = await browser.newContext({ viewport: { width: 1366, height: 800 } });
      await routeToSim(context, sim.baseUrl);
      const page = await context.newPage();
      await page.goto(sim.baseUrl + '/login');
      await page.getByPlaceholder('Enter your username').fill(USER.username);
      await page.getByPlaceholder('Enter your password').fill(USER.password);
      await page.getByRole('button', { name: 'Login', exact: true }).click();
      await page.getByTestId('main-layout').waitFor({ timeout: 30_000 });
      defaultWorkspace = await scriptsUntil(page, dist, async () => {
        await page.goto(sim.baseUrl + '/');
        await page.getByTestId('widget-frame').first().waitFor({ timeout: 30_000 });
        await page.waitForLoadState('networkidle');
      });
      await context.close();
    }
    for (let run = 0; run < MAIN_RUNS; run += 1) {
      // A fresh context each time: nothing comes from the memory cache, so every script is seen as requested.
      const context = await browser.newContext({ viewport: { width: 1366, height: 800 } });
      await routeToSim(context, sim.baseUrl);
      const page = await context.newPage();
      const shown = await scriptsUntil(page, dist, async () => {
        await page.goto(sim.baseUrl + '/login');
        await page.getByRole('button', { name: 'Login', exact: true }).waitFor();
        await page.getByPlaceholder('Enter your password').waitFor();
      });
      if (run === 0) signIn = shown;
      await page.getByPlaceholder('Enter your username').fill(USER.username);
      await page.getByPlaceholder('Enter your password').fill(USER.password);
      await page.getByRole('button', { name: 'Login', exact: true }).click();
      const bearer = page.waitForRequest((r) => r.url().includes('/api/workspace/workspaces') && !!r.headers().authorization);
      await page.getByTestId('main-layout').waitFor({ timeout: 30_000 });
      const authorization = (await bearer).headers().authorization;
      // The first screen's canvas is empty: the user's last workspace is one without widgets.
      const empty = await workspaceApi(sim.baseUrl, authorization, { name: `Empty ${run}`, widgets: [] });
      await page.evaluate(([key, id]) => localStorage.setItem(key, id), [LAST_USED_KEY, empty.id]);
      // A new main window starts from a fresh load of "/" with the session's refresh token.
      mains.push(
        await scriptsUntil(page, dist, async () => {
          await page.goto(sim.baseUrl + '/');
          for (const id of ['main-layout', 'top-bar', 'side-bar', 'status-bar']) await page.getByTestId(id).waitFor({ timeout: 30_000 });
          // The top bar's workspace group once the list has loaded, and the canvas of the empty workspace.
          for (const id of ['workspace-picker-button', 'workspace-empty']) await page.getByTestId(id).waitFor({ timeout: 30_000 });
        }),
      );
      await context.close();
    }
    return { signIn, mains, defaultWorkspace };
  } finally {
    await browser.close();
    sim.proc.kill();
  }
}

async function workspaceApi(baseUrl, authorization, body) {
  const res = await fetch(`${baseUrl}/api/workspace/workspaces`, {
    method: 'POST',
    headers: { Authorization: authorization, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`workspace: ${res.status} ${await res.text()}`);
  return (await res.json()).data;
}

const bytesOf = (scripts) => scripts.reduce((n, s) => n + s.bytes, 0);

function printScreen(name, scripts, limit, note = '') {
  const total = bytesOf(scripts);
  console.log(`  first screen, ${name}: JS raw ${fmt(total)} B in ${scripts.length} file(s)${note}, target ${verdict(total, limit)}`);
  for (const s of scripts.sort((a, b) => b.bytes - a.bytes)) console.log(`      ${fmt(s.bytes).padStart(9)} B  ${s.path}`);
}

let failed = false;
for (const target of ['host', 'browser']) {
  const dist = join(root, 'ui', 'dist', target);
  let files;
  try {
    files = filesUnder(dist);
  } catch {
    console.log(`${target}: no build in ${relative(root, dist)} (run node scripts/build-ui.mjs)`);
    failed = true;
    continue;
  }
  const totals = { js: { raw: 0, br: 0, files: 0 }, css: { raw: 0, br: 0, files: 0 } };
  for (const file of files) {
    const kind = file.endsWith('.js') ? 'js' : file.endsWith('.css') ? 'css' : null;
    if (!kind) continue;
    const bytes = readFileSync(file);
    const t = totals[kind];
    t.files += 1;
    t.raw += bytes.length;
    t.br += brotli(bytes);
  }
  console.log(`${target} build (${relative(root, dist)})`);
  for (const kind of ['js', 'css']) {
    const t = totals[kind];
    console.log(
      `  ${kind.toUpperCase().padEnd(3)} ${String(t.files).padStart(2)} file(s): raw ${fmt(t.raw).padStart(11)} B, brotli ${fmt(t.br).padStart(9)} B;` +
        ` reference ${fmt(REFERENCE[kind])} B; raw/reference ${ratio(t.raw, REFERENCE[kind])}, brotli/reference ${ratio(t.br, REFERENCE[kind])}`,
    );
  }
  console.log(`  total JS: ${fmt(totals.js.raw)} B, against the reference build ${verdict(totals.js.raw, TARGETS.totalJs)}`);
  if (!existsSync(SIM)) {
    console.log(`  first screens: not measured, sim is missing at ${SIM}`);
    failed = true;
    continue;
  }
  const windows = await measureWindows(dist);
  printScreen('sign-in window ("/login")', windows.signIn, TARGETS.signIn);
  const mains = [...windows.mains].sort((a, b) => bytesOf(b) - bytesOf(a));
  const loads = mains.map((m) => fmt(bytesOf(m))).join(', ');
  printScreen('main window ("/", layout, top bar, side bar, empty canvas)', mains[0], TARGETS.main, `, the largest of ${mains.length} loads (${loads} B)`);
  const total = bytesOf(windows.defaultWorkspace);
  console.log(`  for comparison, main window with the default workspace's widgets drawn: JS raw ${fmt(total)} B in ${windows.defaultWorkspace.length} file(s) (no target)`);
}
process.exitCode = failed ? 1 : 0;
