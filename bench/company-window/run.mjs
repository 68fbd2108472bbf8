#!/usr/bin/env node
// Company-window benchmark: the browser build in headless Chromium against sim with the market open, one
// company window on its market tab (order book, mini chart, trade book, running trade). Two phases of 30 s
// in one run, side by side: an idle market (sim's market steps off, no frames) and a flooded one
// (`/__sim/stream-rate` at 1,000 trade and 2,000 book frames per second). Each phase prints the longest
// main-thread task (long-task entries), the 95th percentile of the intervals between animation frames and
// the JS heap at its end against the heap 5 s in (both after a forced collection).
//
//   cmake --build build --target vantrel-sim && node scripts/build-ui.mjs && node bench/company-window/run.mjs
//   (VANTREL_SIM_BINARY and VANTREL_BENCH_CHROMIUM override the programs; PHASE_SECONDS shortens the phases)
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const HERE = dirname(fileURLToPath(import.meta.url));
const REPO = join(HERE, '..', '..');
const SIM_BINARY = process.env.VANTREL_SIM_BINARY || join(REPO, 'build', 'sim', 'vantrel-sim');
const STATIC_DIR = join(REPO, 'ui', 'dist', 'browser');
const CHROMIUM = process.env.VANTREL_BENCH_CHROMIUM || process.env.VANTREL_CHROMIUM || '/usr/bin/chromium';
const SANDBOX = 'http://127.0.0.1:4000';
const USER = { username: 'budi', password: 'Budi@2025' };
const CODE = 'BKNU';
const PHASE_SECONDS = Number(process.env.PHASE_SECONDS || 30);
const FIRST_HEAP_SECONDS = 5;
const FLOOD = { tradesPerSecond: 1000, booksPerSecond: 2000 };
const TARGETS = { longTaskMs: 50, rafP95Ms: 20, heapGrowth: 0.1 };
const RUN_LIMIT_MS = (PHASE_SECONDS * 2 + 120) * 1000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (...args) => console.log(...args);

function startSim() {
  if (!existsSync(SIM_BINARY)) throw new Error(`${SIM_BINARY} is missing: cmake --build build --target vantrel-sim`);
  if (!existsSync(join(STATIC_DIR, 'index.html'))) throw new Error(`${STATIC_DIR} is missing: node scripts/build-ui.mjs`);
  // The first session, pinned; the market moves only by the flood, so the idle phase sees no frames.
  const args = ['--port', '0', '--static', STATIC_DIR, '--market-status', '3', '--market-interval', '0', '--start-time', '2026-12-16T10:30:00+07:00'];
  const proc = spawn(SIM_BINARY, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`sim did not start:\n${out}`)), 15_000);
    const onData = (chunk) => {
      out += chunk;
      const m = /http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        proc.stdout.off('data', onData);
        resolve({ proc, baseUrl: `http://127.0.0.1:${m[1]}`, port: Number(m[1]) });
      }
    };
    proc.stdout.on('data', onData);
    proc.stderr.on('data', (c) => (out += c));
    proc.once('exit', (code) => reject(new Error(`sim exited (${code}):\n${out}`)));
  });
}

async function control(sim, path, body) {
  const res = await fetch(`${sim.baseUrl}/__sim${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`sim ${path}: ${res.status} ${await res.text()}`);
  return res.json();
}

// The build talks to the sandbox address; REST is routed to this sim and the streams pointed at it.
async function routeToSim(context, sim) {
  await context.route(`${SANDBOX}/api/**`, async (route) => {
    const request = route.request();
    try {
      const response = await route.fetch({ url: sim.baseUrl + request.url().slice(SANDBOX.length) });
      const origin = (await request.headerValue('origin')) ?? sim.baseUrl;
      await route.fulfill({ response, headers: { ...response.headers(), 'access-control-allow-origin': origin } });
    } catch {
      await route.abort().catch(() => {});
    }
  });
  const base = `ws://127.0.0.1:${sim.port}/`;
  await context.addInitScript({
    content: `(() => {
      const Native = window.WebSocket;
      function Redirected(url, protocols) {
        return new Native(String(url).replace(/^ws:\\/\\/127\\.0\\.0\\.1:4000\\//, ${JSON.stringify(base)}), protocols);
      }
      Object.assign(Redirected, { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 });
      Redirected.prototype = Native.prototype;
      window.WebSocket = Redirected;
    })();`,
  });
}

// Installed before the page's own code: long tasks and animation-frame intervals, cleared per phase.
const PROBE = `(() => {
  const probe = { tasks: [], frames: [], last: 0, collections: [] };
  window.__bench = probe;
  try {
    new PerformanceObserver((list) => { for (const e of list.getEntries()) probe.tasks.push([e.startTime, e.duration]); })
      .observe({ type: 'longtask', buffered: true });
  } catch {}
  const tick = (t) => {
    if (probe.last) probe.frames.push(t - probe.last);
    probe.last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  probe.reset = () => { probe.tasks = []; probe.frames = []; probe.last = 0; probe.collections = []; };
  // The forced collection is the bench's own task: it is left out of the long tasks.
  probe.heap = () => {
    const start = performance.now();
    if (typeof gc === 'function') gc();
    const size = performance.memory ? performance.memory.usedJSHeapSize : NaN;
    probe.collections.push([start - 1, performance.now() + 1]);
    return size;
  };
  probe.ownTasks = () => probe.tasks.filter(([t]) => !probe.collections.some(([a, b]) => t >= a && t <= b)).map(([, d]) => d);
})();`;

const percentile = (values, p) => {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

async function phase(page, name, before, after) {
  await before?.();
  await page.evaluate(() => window.__bench.reset());
  await sleep(FIRST_HEAP_SECONDS * 1000);
  const heapEarly = await page.evaluate(() => window.__bench.heap());
  await sleep((PHASE_SECONDS - FIRST_HEAP_SECONDS) * 1000);
  const heapEnd = await page.evaluate(() => window.__bench.heap());
  const { tasks, frames } = await page.evaluate(() => ({ tasks: window.__bench.ownTasks(), frames: window.__bench.frames }));
  const extra = (await after?.()) ?? {};
  return {
    name,
    longestTask: tasks.length ? Math.max(...tasks) : 0,
    longTasks: tasks.length,
    tasksOver50: tasks.filter((d) => d > TARGETS.longTaskMs).length,
    rafP95: percentile(frames, 95),
    frames: frames.length,
    heapEarly,
    heapEnd,
    ...extra,
  };
}

async function main() {
  const hardStop = setTimeout(() => {
    console.error(`bench: stopped after ${RUN_LIMIT_MS / 1000} s`);
    process.exit(2);
  }, RUN_LIMIT_MS);
  const sim = await startSim();
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--enable-precise-memory-info', '--js-flags=--expose-gc'],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 1600, height: 900 } });
    await routeToSim(context, sim);
    await context.addInitScript({ content: PROBE });
    const page = await context.newPage();
    await page.goto(sim.baseUrl + '/');
    await page.getByPlaceholder('Enter your username').fill(USER.username);
    await page.getByPlaceholder('Enter your password').fill(USER.password);
    await page.getByRole('button', { name: 'Login', exact: true }).click();
    await page.getByTestId('main-layout').waitFor();

    const search = page.getByTestId('top-bar').getByPlaceholder('Search symbols');
    await search.click();
    await search.fill(CODE);
    await page.locator(`[data-stock-row="${CODE}"]`).first().click();
    const win = page.getByTestId('company-window');
    const tab = win.getByTestId('company-market-tab');
    await tab.getByTestId('book-row').first().waitFor();
    const parts = {
      'order book': tab.getByTestId('market-book'),
      'mini chart': tab.getByTestId('market-mini-chart'),
      'trade book': tab.getByTestId('market-trade-book'),
      'running trade': tab.getByTestId('market-running-trade'),
    };
    const shown = [];
    for (const [label, locator] of Object.entries(parts)) if (await locator.count()) shown.push(label);
    log(`company window on ${CODE}, market tab showing: ${shown.join(', ')}`);
    await sleep(3000);

    const results = [];
    results.push(await phase(page, 'idle market'));
    results.push(
      await phase(
        page,
        `flood ${FLOOD.tradesPerSecond} trades/s + ${FLOOD.booksPerSecond} books/s`,
        () => control(sim, '/stream-rate', FLOOD),
        async () => {
          const sent = (await (await fetch(`${sim.baseUrl}/__sim/stream-rate`)).json()).data;
          await control(sim, '/stream-rate', { tradesPerSecond: 0, booksPerSecond: 0 });
          return { sent };
        },
      ),
    );

    const mb = (n) => (Number.isFinite(n) ? (n / 1024 / 1024).toFixed(1) + ' MB' : '-');
    const ms = (n) => (Number.isFinite(n) ? n.toFixed(1) + ' ms' : '-');
    log('');
    log(`phase (${PHASE_SECONDS} s each)`.padEnd(44) + 'longest task   tasks>50ms   rAF p95    heap @5s   heap end   growth');
    for (const r of results) {
      const growth = (r.heapEnd - r.heapEarly) / r.heapEarly;
      log(
        r.name.padEnd(44) +
          ms(r.longestTask).padEnd(15) +
          String(r.tasksOver50).padEnd(13) +
          ms(r.rafP95).padEnd(11) +
          mb(r.heapEarly).padEnd(11) +
          mb(r.heapEnd).padEnd(11) +
          (Number.isFinite(growth) ? (growth * 100).toFixed(1) + ' %' : '-'),
      );
    }
    const flood = results[1];
    if (flood.sent) log(`\nsim sent ${flood.sent.trades ?? '?'} trade and ${flood.sent.books ?? '?'} book frames in the flood phase`);
    const growth = (flood.heapEnd - flood.heapEarly) / flood.heapEarly;
    log(
      `targets under the flood: no task over ${TARGETS.longTaskMs} ms: ${flood.tasksOver50 === 0 ? 'met' : 'missed'}; ` +
        `rAF p95 <= ${TARGETS.rafP95Ms} ms: ${flood.rafP95 <= TARGETS.rafP95Ms ? 'met' : 'missed'}; ` +
        `heap within ${TARGETS.heapGrowth * 100} %: ${Math.abs(growth) <= TARGETS.heapGrowth ? 'met' : 'missed'}`,
    );
  } finally {
    clearTimeout(hardStop);
    await browser.close().catch(() => {});
    sim.proc.kill('SIGTERM');
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
