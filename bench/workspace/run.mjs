#!/usr/bin/env node
// Workspace benchmark: the browser build in headless Chromium against sim with the market open and flooded
// (`/__sim/stream-rate` at 2,500 trade and 2,500 book frames per second, about 5,000 frames/s). Two pages of one
// user in one run, side by side: a workspace with one widget of every kind this build draws, linked on two
// channels, and an empty canvas.
//   (a) drag: a widget is dragged across the canvas for 5 s with one mouse move per animation frame (on the
//       empty canvas the same moves go over nothing), 3 s into the flood and again 15 s into it: 95th
//       percentile of the animation-frame intervals and the longest main-thread task;
//   (b) streaming for --minutes (default 10): JS heap (after a forced collection) and DOM node count at the
//       end against their size after one minute.
//
//   cmake --build build --target vantrel-sim && node scripts/build-ui.mjs && node bench/workspace/run.mjs [--minutes N]
//   (VANTREL_SIM_BINARY and VANTREL_BENCH_CHROMIUM override the programs)
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { randomUUID } from 'node:crypto';
import { chromium } from '@playwright/test';
import { CHROMIUM, control, framesIn, framesSent, framesTaken, PROBE, percentile, routeToSim, SIM_BINARY, startSim } from '../support/harness.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const REPO = join(HERE, '..', '..');
const CATALOGUE = join('ui', 'workspace', 'catalogue', 'widgetCatalogue.ts');
const USER = { username: 'budi', password: 'Budi@2025' };
const FLOOD = { tradesPerSecond: 2500, booksPerSecond: 2500 };
const DRAG_SECONDS = 5;
// The same drag twice: in the flood's first seconds (code still being compiled, caches cold, lists filling)
// and once it has run a while.
const COLD_DRAG_AFTER_MS = 3000;
const STEADY_DRAG_AFTER_MS = 15000;
const FIRST_SAMPLE_SECONDS = 60;
const TARGETS = { longTaskMs: 50, rafP95Ms: 20, growth: 0.1 };
const VIEWPORT = { width: 1600, height: 900 };

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0) return fallback;
  const value = Number(process.argv[i + 1]);
  if (!Number.isFinite(value) || value <= 0) throw new Error(`--${name} takes a positive number`);
  return value;
}
const MINUTES = option('minutes', 10);
if (MINUTES * 60 <= FIRST_SAMPLE_SECONDS) throw new Error('--minutes must be more than 1');
// --drag-only stops after the drag; --trace FILE writes a devtools trace of the full page's drag.
const DRAG_ONLY = process.argv.includes('--drag-only');
const traceAt = process.argv.indexOf('--trace');
const TRACE = traceAt > 0 ? process.argv[traceAt + 1] : '';
if (traceAt > 0 && !TRACE) throw new Error('--trace takes a file name');
// --beside CHECKOUT: the same drags at the same moments on another checkout's browser build (its sim too when
// built there, else this one), in a browser and sim of its own: `git worktree add ../base <commit>` and
// `node scripts/build-ui.mjs` there.
const besideAt = process.argv.indexOf('--beside');
const BESIDE = besideAt > 0 ? resolve(process.argv[besideAt + 1] ?? '') : '';
if (besideAt > 0 && !existsSync(join(BESIDE, 'ui', 'dist', 'browser', 'index.html'))) throw new Error('--beside takes a checkout with a browser build');
// --kinds a,b,c: only these widget kinds on the full workspace (to find which of them a frame's cost comes from).
const kindsAt = process.argv.indexOf('--kinds');
const ONLY_KINDS = kindsAt > 0 ? (process.argv[kindsAt + 1] ?? '').split(',').filter(Boolean) : null;
if (kindsAt > 0 && !ONLY_KINDS.length) throw new Error('--kinds takes a comma-separated list of widget kinds');
const TRACE_CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', ...(process.env.VANTREL_BENCH_TRACE_MORE ?? '').split(',').filter(Boolean)];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (...args) => console.log(...args);

/** The kinds with a built element, read from the catalogue's source (the bench runs on the build, not the modules). */
function drawnKinds(catalogue) {
  if (!existsSync(catalogue)) return [];
  const kinds = [];
  for (const line of readFileSync(catalogue, 'utf8').split('\n')) {
    const key = /\{\s*key:\s*'([^']+)'/.exec(line);
    const size = /defaultSize:\s*size\((\d+),\s*(\d+)\)/.exec(line);
    if (key && /element:\s*elements\./.test(line)) kinds.push({ key: key[1], w: Number(size?.[1] ?? 325), h: Number(size?.[2] ?? 396) });
  }
  return kinds;
}

async function api(sim, bearer, path, body) {
  const res = await fetch(`${sim.baseUrl}/api${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { Authorization: bearer, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${path}: ${res.status} ${await res.text()}`);
  return (await res.json()).data;
}

// The build talks to the sandbox address; REST is routed to this sim and the streams pointed at it.

/** Signs one page in and shows the named workspace on it; answers the bearer the page sends. */
async function openPage(browser, sim, select) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  await routeToSim(context, sim);
  await context.addInitScript({ content: PROBE });
  const page = await context.newPage();
  page.on('pageerror', (e) => log(`page error: ${e}`));
  let bearer = '';
  page.on('request', (r) => {
    const auth = r.headers()['authorization'];
    if (auth && r.url().includes('/workspace/workspaces')) bearer = auth;
  });
  await page.goto(sim.baseUrl + '/');
  await page.getByPlaceholder('Enter your username').fill(USER.username);
  await page.getByPlaceholder('Enter your password').fill(USER.password);
  await page.getByRole('button', { name: 'Login', exact: true }).click();
  await page.getByTestId('main-layout').waitFor();
  await page.getByTestId('workspace-picker-button').waitFor();
  const choose = async (name) => {
    await page.getByTestId('workspace-picker-button').click();
    await page.getByTestId('workspace-picker').getByTestId('saved-workspace').filter({ hasText: name }).click();
    await page.getByTestId('workspace-picker').waitFor({ state: 'hidden' });
  };
  return { page, bearer: () => bearer, choose, select };
}

/** Mouse moves, one per animation frame, for the drag's length: across the canvas and back. */
async function drag(page, header) {
  await page.evaluate(() => window.__bench.reset());
  const canvas = await page.getByTestId('workspace-canvas').boundingBox();
  const start = header ? await header.boundingBox() : { x: canvas.x + 40, y: canvas.y + 40, width: 40, height: 10 };
  let x = start.x + 20;
  const y = start.y + start.height / 2;
  await page.mouse.move(x, y);
  if (header) await page.mouse.down();
  const left = canvas.x + 20;
  const right = canvas.x + canvas.width - 300;
  let step = 6;
  const until = Date.now() + DRAG_SECONDS * 1000;
  while (Date.now() < until) {
    x += step;
    if (x > right || x < left) step = -step;
    await page.mouse.move(x, y + Math.sin(x / 60) * 40);
    await page.evaluate(() => window.__bench.nextFrame());
  }
  if (header) await page.mouse.up();
  const { tasks, frames } = await page.evaluate(() => ({ tasks: window.__bench.ownTasks(), frames: window.__bench.frames }));
  return { rafP95: percentile(frames, 95), frames: frames.length, longestTask: tasks.length ? Math.max(...tasks) : 0, over50: tasks.filter((d) => d > TARGETS.longTaskMs).length };
}

async function sample(page) {
  const heap = await page.evaluate(() => window.__bench.heap());
  const nodes = await page.evaluate(() => document.getElementsByTagName('*').length);
  return { heap, nodes };
}

/** A browser of its own, so a page beside it shares neither its renderer nor its compositor. */
const launch = () =>
  chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--enable-precise-memory-info', '--js-flags=--expose-gc', '--disable-renderer-backgrounding', '--disable-background-timer-throttling',
      '--disable-backgrounding-occluded-windows'],
  });

/** One checkout's build: its sim, a browser, and the full workspace signed in and shown. */
async function setUp(label, checkout) {
  const own = checkout === REPO;
  const otherSim = join(checkout, 'build', 'sim', 'vantrel-sim');
  const sim = await startSim([], own ? {} : { staticDir: join(checkout, 'ui', 'dist', 'browser'), binary: existsSync(otherSim) ? otherSim : SIM_BINARY });
  const browser = await launch();
  const kinds = drawnKinds(join(checkout, CATALOGUE)).filter((k) => !ONLY_KINDS || ONLY_KINDS.includes(k.key));
  const full = await openPage(browser, sim);
  // One widget of every drawn kind in a grid, alternately on channels 1 and 2, two stocks.
  let x = 0;
  let y = 0;
  let row = 0;
  const widgets = kinds.map((k, i) => {
    if (x + k.w > VIEWPORT.width - 100) {
      x = 0;
      y += row + 6;
      row = 0;
    }
    const w = { id: randomUUID(), name: k.key, x, y, w: k.w, h: k.h, z: 10 + i, data: { share: i % 2 ? 'BKNU' : 'ANTM', channel: String((i % 2) + 1) } };
    x += k.w + 6;
    row = Math.max(row, k.h);
    return w;
  });
  await api(sim, full.bearer(), '/workspace/workspaces', { name: 'Bench all kinds', widgets });
  await api(sim, full.bearer(), '/workspace/workspaces', { name: 'Bench empty', widgets: [] });
  await full.page.reload();
  await full.page.getByTestId('workspace-picker-button').waitFor();
  await full.choose('Bench all kinds');
  // The frames are drawn over a few moments after the choice.
  await full.page
    .waitForFunction((n) => document.querySelectorAll('[data-testid="widget-frame"]').length >= n, kinds.length, { timeout: 30_000 })
    .catch(() => {});
  const drawn = await full.page.getByTestId('widget-frame').count();
  const shown = await full.page.evaluate(() => document.querySelectorAll('[data-testid="widget-frame"][data-in-view="true"]').length);
  log(`${label}: kinds drawn: ${kinds.map((k) => k.key).join(', ') || 'none'} (${drawn} frame(s) on the canvas, ${shown} of them drawn as in view)`);
  const header = drawn ? full.page.getByTestId('widget-header').first() : null;
  return { label, sim, browser, full, drawn, header, pages: [full.page] };
}

async function main() {
  const runLimit = ((DRAG_ONLY ? 0 : MINUTES * 60) + 240) * 1000;
  const hardStop = setTimeout(() => {
    console.error(`bench: stopped after ${runLimit / 1000} s`);
    process.exit(2);
  }, runLimit);
  const builds = [];
  try {
    const mine = await setUp('this build', REPO);
    builds.push(mine);
    if (BESIDE) builds.push(await setUp(`beside (${BESIDE})`, BESIDE));
    const empty = await openPage(mine.browser, mine.sim);
    await empty.choose('Bench empty');
    mine.pages.push(empty.page);

    // Both builds' floods start together, and their drags run at the same moments.
    const counted = async () =>
      Promise.all(builds.map(async (b) => ({ sent: await framesSent(b.sim), received: (await Promise.all(b.pages.map(framesIn))).reduce((a, n) => a + n, 0) })));
    const before = await counted();
    await Promise.all(builds.map((b) => control(b.sim, '/stream-rate', FLOOD)));
    const floodStart = Date.now();
    await sleep(COLD_DRAG_AFTER_MS);
    const dragCold = await Promise.all(builds.map((b) => drag(b.full.page, b.header)));
    await sleep(Math.max(0, floodStart + STEADY_DRAG_AFTER_MS - Date.now()));
    if (TRACE) await mine.browser.startTracing(mine.full.page, { path: TRACE, categories: TRACE_CATEGORIES });
    const dragFull = await Promise.all(builds.map((b) => drag(b.full.page, b.header)));
    if (TRACE) await mine.browser.stopTracing();
    const dragEmpty = await drag(empty.page, null);
    const after = await counted();
    // A page that took in no flood would be timed idle: stop here rather than print its figures as met.
    const taken = builds.map((b, i) => `${b.label}: ${framesTaken(after[i].received - before[i].received, before[i].sent, after[i].sent)}`);
    if (BESIDE) await control(builds[1].sim, '/stream-rate', { tradesPerSecond: 0, booksPerSecond: 0 });
    const ms = (n) => (Number.isFinite(n) ? n.toFixed(1) + ' ms' : '-');
    const dragTable = () => {
      log('');
      log(`drag for ${DRAG_SECONDS} s under ${FLOOD.tradesPerSecond} trades/s + ${FLOOD.booksPerSecond} books/s` + (BESIDE ? ', both builds at once' : ''));
      for (const line of taken) log(line);
      log('page'.padEnd(64) + 'rAF p95    frames   longest task   tasks>50ms');
      const rows = builds.flatMap((b, i) => [
        [`${b.label}, all kinds (${b.drawn} widgets), ${COLD_DRAG_AFTER_MS / 1000} s in`, dragCold[i]],
        [`${b.label}, all kinds (${b.drawn} widgets), ${STEADY_DRAG_AFTER_MS / 1000} s in`, dragFull[i]],
      ]);
      rows.push([`this build, empty canvas, ${STEADY_DRAG_AFTER_MS / 1000} s in`, dragEmpty]);
      for (const [name, r] of rows) {
        log(name.padEnd(64) + ms(r.rafP95).padEnd(11) + String(r.frames).padEnd(9) + ms(r.longestTask).padEnd(15) + String(r.over50));
      }
      const met = (r) => (r.rafP95 <= TARGETS.rafP95Ms && r.over50 === 0 ? 'met' : 'missed');
      log(`drag targets (rAF p95 <= ${TARGETS.rafP95Ms} ms, no task over ${TARGETS.longTaskMs} ms): ${met(dragCold[0])} ${COLD_DRAG_AFTER_MS / 1000} s into the flood, ${met(dragFull[0])} ${STEADY_DRAG_AFTER_MS / 1000} s into it`);
      if (BESIDE) {
        const noWorse = () => (dragCold[0].rafP95 <= dragCold[1].rafP95 && dragFull[0].rafP95 <= dragFull[1].rafP95 ? 'yes' : 'no');
        log(`this build no slower than the one beside (rAF p95 at both moments): ${noWorse()}`);
      }
    };
    if (DRAG_ONLY) {
      dragTable();
      return;
    }

    const t0 = Date.now();
    await sleep(Math.max(0, FIRST_SAMPLE_SECONDS * 1000 - (Date.now() - t0)));
    const early = { full: await sample(mine.full.page), empty: await sample(empty.page) };
    await sleep(MINUTES * 60 * 1000 - (Date.now() - t0));
    const end = { full: await sample(mine.full.page), empty: await sample(empty.page) };
    const sent = (await control(mine.sim, '/stream-rate')).data;
    await control(mine.sim, '/stream-rate', { tradesPerSecond: 0, booksPerSecond: 0 });

    const mb = (n) => (Number.isFinite(n) ? (n / 1024 / 1024).toFixed(1) + ' MB' : '-');
    const pct = (a, b) => (Number.isFinite(a / b) ? (((b - a) / a) * 100).toFixed(1) + ' %' : '-');
    const within = (a, b) => Math.abs((b - a) / a) <= TARGETS.growth;
    dragTable();
    log('');
    log(`streaming for ${MINUTES} min (this build): at 1 min and at the end`);
    log('page'.padEnd(28) + 'heap @1m   heap end   growth    nodes @1m  nodes end  growth');
    for (const [name, key] of [[`all kinds (${mine.drawn} widgets)`, 'full'], ['empty canvas', 'empty']]) {
      const a = early[key];
      const b = end[key];
      log(name.padEnd(28) + mb(a.heap).padEnd(11) + mb(b.heap).padEnd(11) + pct(a.heap, b.heap).padEnd(10) + String(a.nodes).padEnd(11) + String(b.nodes).padEnd(11) + pct(a.nodes, b.nodes));
    }
    if (sent) log(`\nsim stream-rate counters at the end: ${JSON.stringify(sent)}`);
    const dragFullMine = dragFull[0];
    log(
      `\ntargets (all kinds, ${STEADY_DRAG_AFTER_MS / 1000} s into the flood): rAF p95 <= ${TARGETS.rafP95Ms} ms: ${dragFullMine.rafP95 <= TARGETS.rafP95Ms ? 'met' : 'missed'}; ` +
        `no task over ${TARGETS.longTaskMs} ms: ${dragFullMine.over50 === 0 ? 'met' : 'missed'}; ` +
        `heap within ${TARGETS.growth * 100} %: ${within(early.full.heap, end.full.heap) ? 'met' : 'missed'}; ` +
        `DOM nodes within ${TARGETS.growth * 100} %: ${within(early.full.nodes, end.full.nodes) ? 'met' : 'missed'}`,
    );
  } finally {
    clearTimeout(hardStop);
    for (const b of builds) {
      await b.browser.close().catch(() => {});
      b.sim.proc.kill('SIGTERM');
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
