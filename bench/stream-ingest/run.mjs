#!/usr/bin/env node
// Stream-ingest benchmark: sim floods price, trade and order-book frames at rising rates into
//   1. a bare Node WebSocket client (how fast sim gets frames onto the wire),
//   2. a bare browser WebSocket in headless Chromium (the browser's own ceiling),
//   3. the real market socket, live price store and order-book store in the same page,
// then replays frames recorded in step 3 side by side with a bare split, and watches the main thread
// while 5,000 frames/s come in. Loopback only; every flood is capped in count and time; the whole run
// stops itself after RUN_LIMIT_MS.
//
//   node bench/stream-ingest/run.mjs            (needs build/sim/vantrel-sim; VANTREL_SIM_BINARY overrides)
import { chromium } from '@playwright/test';
import { spawn } from 'node:child_process';
import { createCipheriv, createHash, randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { openMarketStream } from './wsclient.mjs';
import { startReferenceServer } from './wsserver.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const REPO = join(HERE, '..', '..');
const SIM_BINARY = process.env.VANTREL_SIM_BINARY || join(REPO, 'build', 'sim', 'vantrel-sim');
const HOST = '127.0.0.1';
const USER = { username: 'budi', password: 'Budi@2025' };
// The flags of e2e/playwright.config.ts.
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const RUN_LIMIT_MS = 170_000;
const RATES = [10_000, 25_000, 50_000, 100_000, 200_000, 400_000];
const STEP_SECONDS = 2;
const WATCH_RATE = 5_000;
const WATCH_SECONDS = 5;
const RECORD_FRAMES = WATCH_RATE * WATCH_SECONDS;
const REPLAY_ROUNDS = 9;
/** Passes over the recorded frames inside one timing. */
const REPLAY_PASSES = 8;

const REFERENCE_RATE = 100_000;
const REFERENCE_BATCH = 10;

const TARGET_FPS = 50_000;
const TARGET_RATIO = 3;
const TARGET_TASK_MS = 50;

const started = Date.now();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const fmt = (n) => Math.round(n).toLocaleString('en-US');
const fmt1 = (n) => (n === null || n === undefined ? '-' : n.toFixed(1));
const log = (...args) => console.log(...args);

let sim = null;
let browser = null;
let outDir = null;

function cleanUp() {
  if (browser) browser.close().catch(() => {});
  if (sim && sim.exitCode === null) sim.kill('SIGTERM');
  if (outDir) rmSync(outDir, { recursive: true, force: true });
}

const watchdog = setTimeout(() => {
  console.error(`stream-ingest: stopped after ${RUN_LIMIT_MS / 1000} s`);
  cleanUp();
  process.exit(2);
}, RUN_LIMIT_MS);
watchdog.unref();
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    cleanUp();
    process.exit(130);
  });
}

// ---- sim ----

function startSim(staticDir) {
  if (!existsSync(SIM_BINARY)) throw new Error(`${SIM_BINARY} is missing; build it first (cmake --build build)`);
  const args = ['--port', '0', '--host', HOST, '--quiet', '--seed', '7', '--market-interval', '0', '--static', staticDir];
  const proc = spawn(SIM_BINARY, args, { cwd: REPO, stdio: ['ignore', 'pipe', 'pipe'] });
  sim = proc;
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`sim did not report its address:\n${out}`)), 15_000);
    const onData = (chunk) => {
      out += chunk.toString();
      const m = /http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        proc.stdout.off('data', onData);
        resolve(Number(m[1]));
      }
    };
    proc.stdout.on('data', onData);
    proc.stderr.on('data', (d) => (out += d.toString()));
    proc.once('exit', (code) => reject(new Error(`sim exited (${code}):\n${out}`)));
  });
}

async function control(base, method, path, body) {
  const res = await fetch(`${base}/__sim${path}`, {
    method,
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await res.json();
  if (!res.ok) throw new Error(`sim ${path}: ${res.status} ${answer.message}`);
  return answer.data;
}

/** The sign-in password in OpenSSL's salted format (MD5 key derivation, AES-256-CBC), as the page sends it. */
function encryptPassword(text, passphrase) {
  const salt = randomBytes(8);
  let derived = Buffer.alloc(0);
  let prev = Buffer.alloc(0);
  while (derived.length < 48) {
    prev = createHash('md5').update(Buffer.concat([prev, Buffer.from(passphrase), salt])).digest();
    derived = Buffer.concat([derived, prev]);
  }
  const cipher = createCipheriv('aes-256-cbc', derived.subarray(0, 32), derived.subarray(32, 48));
  return Buffer.concat([Buffer.from('Salted__'), salt, cipher.update(text, 'utf8'), cipher.final()]).toString('base64');
}

function sandboxPassphrase() {
  if (process.env.VANTREL_SETTING_passphrase) return process.env.VANTREL_SETTING_passphrase;
  const settings = JSON.parse(readFileSync(join(REPO, 'config', 'build-settings.json'), 'utf8'));
  return settings.profiles?.[process.env.VANTREL_PROFILE || 'sandbox']?.passphrase ?? '';
}

async function signIn(base) {
  const res = await fetch(`${base}/api/identity/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: USER.username, password: encryptPassword(USER.password, sandboxPassphrase()) }),
  });
  const body = await res.json();
  const token = body?.data?.token?.accessToken;
  if (!res.ok || !token) throw new Error(`sign-in failed: ${res.status} ${body?.message}`);
  return token;
}

async function marketKey(base, token) {
  const res = await fetch(`${base}/api/identity/socket-token/market`, { method: 'POST', headers: { Authorization: `Bearer ${token}` } });
  const body = await res.json();
  if (!res.ok || typeof body.data !== 'string' || body.message) throw new Error(`no market key: ${res.status} ${body.message}`);
  return body.data;
}

async function untilConnections(base, n) {
  for (let i = 0; i < 50; i++) {
    const state = await control(base, 'GET', '/stream/state');
    if (state.connections.filter((c) => c.endpoint === 'market').length === n) return;
    await sleep(50);
  }
  throw new Error(`sim still has market connections other than the expected ${n}`);
}

// ---- one flood step against any meter ----

/**
 * Floods `rate` frames/s for `seconds` (capped at rate × seconds frames) and waits until the meter has
 * them all or stops growing after sim finished. A step is kept up with when every frame arrived and
 * the arrivals spanned no more than the flood's own duration plus 5 % (+50 ms).
 */
async function floodStep(base, meter, rate, seconds, record = 0) {
  const n = Math.round(rate * seconds);
  await meter.reset(rate, record);
  await control(base, 'POST', '/stream/flood', { rate, count: n, seconds: seconds + 5 });
  const t0 = Date.now();
  let lastCount = -1;
  let stableSince = Date.now();
  for (;;) {
    await sleep(100);
    const s = await meter.read();
    if (s.count >= n) break;
    if (s.count !== lastCount) {
      lastCount = s.count;
      stableSince = Date.now();
    } else if (Date.now() - stableSince > 1000) {
      const state = await control(base, 'GET', '/stream/state');
      if (!state.flood?.running) break;
    }
    if (Date.now() - t0 > seconds * 3000 + 3000) break;
  }
  const state = await control(base, 'POST', '/stream/flood', { rate: 0 });
  const s = await meter.read();
  const spanMs = s.last - s.first;
  const nominalMs = ((n - 1) / rate) * 1000;
  const achieved = s.count > 1 && spanMs > 0 ? ((s.count - 1) * 1000) / spanMs : 0;
  const keptUp = s.count === n && spanMs <= nominalMs * 1.05 + 50;
  return { rate, n, simSent: state?.flood?.sent ?? null, ...s, spanMs, achieved, keptUp };
}

function stepLine(label, r) {
  const extra = r.applied ? `, applied ${fmt(r.applied.price + r.applied.book + r.applied.trade)}` : '';
  return (
    `  ${label} ${fmt(r.rate).padStart(7)}/s: ${fmt(r.count)} of ${fmt(r.n)} frames${extra} in ${fmt(r.spanMs)} ms` +
    ` = ${fmt(r.achieved)}/s, worst hold-up ${fmt1(r.lagMs)} ms ${r.keptUp ? 'kept up' : 'FELL BEHIND'}`
  );
}

/** Rising rates until one is not kept up with; stops early when the run's time runs short. */
async function risingSeries(base, label, meter, rates) {
  const steps = [];
  for (const rate of rates) {
    if (Date.now() - started > RUN_LIMIT_MS - 40_000) {
      log(`  ${label}: time is short, higher rates skipped`);
      break;
    }
    let r = await floodStep(base, meter, rate, STEP_SECONDS);
    log(stepLine(label, r));
    if (!r.keptUp) {
      // Other work on the machine can cost one step; a rate counts as missed only when a second try misses too.
      r = await floodStep(base, meter, rate, STEP_SECONDS);
      log(stepLine(`${label} (again)`, r));
    }
    steps.push(r);
    if (!r.keptUp) break;
  }
  const kept = steps.filter((s) => s.keptUp);
  return {
    steps,
    sustained: kept.length ? Math.max(...kept.map((s) => s.rate)) : 0,
    peak: steps.length ? Math.max(...steps.map((s) => s.achieved)) : 0,
    topped: kept.length === rates.length,
  };
}

// ---- the three receivers ----

async function nodeSeries(base, token) {
  const meter = { count: 0, first: 0, last: 0, rate: 1, minOff: Infinity, maxOff: -Infinity };
  const codes = new Set();
  const client = await openMarketStream({
    host: HOST,
    port: Number(new URL(base).port),
    key: await marketKey(base, token),
    onText(kind, value) {
      const t = performance.now();
      if (meter.count++ === 0) meter.first = t;
      meter.last = t;
      if (kind === 'trade') {
        const offset = t - ((value - 1_000_000_000) * 1000) / meter.rate;
        if (offset < meter.minOff) meter.minOff = offset;
        if (offset > meter.maxOff) meter.maxOff = offset;
      } else if (kind === 'price') {
        codes.add(value);
      }
    },
  });
  await untilConnections(base, 1);
  const handle = {
    reset: async (rate) => Object.assign(meter, { count: 0, first: 0, last: 0, rate, minOff: Infinity, maxOff: -Infinity }),
    read: async () => ({ count: meter.count, first: meter.first, last: meter.last, lagMs: meter.maxOff >= meter.minOff ? meter.maxOff - meter.minOff : null }),
  };
  const watch = await floodStep(base, handle, WATCH_RATE, STEP_SECONDS);
  log(stepLine('node', watch));
  const series = await risingSeries(base, 'node', handle, RATES);
  client.close();
  await untilConnections(base, 0);
  return { watch, ...series, codes: [...codes].sort() };
}

function pageMeter(page) {
  return {
    reset: (rate, record) => page.evaluate(([r, k]) => window.bench.reset(r, k), [rate, record]),
    read: () => page.evaluate(() => window.bench.stats()),
  };
}

async function bareSeries(base, page) {
  const opened = await page.evaluate(() => window.bench.openBare());
  if (opened !== 'open') throw new Error(`bare page socket: ${opened}`);
  await untilConnections(base, 1);
  const watch = await floodStep(base, pageMeter(page), WATCH_RATE, STEP_SECONDS);
  log(stepLine('page, bare socket', watch));
  const series = await risingSeries(base, 'page, bare socket', pageMeter(page), RATES);
  await page.evaluate(() => window.bench.closeBare());
  await untilConnections(base, 0);
  return { watch, ...series };
}

async function storeSeries(base, page, codes) {
  const ready = await page.evaluate((c) => window.bench.openStores(c), codes);
  if (ready !== 'ready') throw new Error(`stores: ${ready}`);
  await untilConnections(base, 1);
  const meter = pageMeter(page);

  await page.evaluate(() => window.bench.startWatch());
  const watch = await floodStep(base, meter, WATCH_RATE, WATCH_SECONDS, RECORD_FRAMES);
  const main = await page.evaluate(() => window.bench.stopWatch());
  log(stepLine('page, real stores', watch));

  const series = await risingSeries(base, 'page, real stores', meter, RATES);
  await control(base, 'POST', '/stream/flood', { rate: 0 });
  const replay = await page.evaluate(([c, r, p]) => window.bench.replay(c, r, p), [codes, REPLAY_ROUNDS, REPLAY_PASSES]);
  if (replay.error) throw new Error(`replay: ${replay.error}`);
  return { watch, main, replay, ...series };
}

/**
 * The recorded frames from a loopback Node server to a bare page socket at REFERENCE_RATE, one frame per
 * message and then REFERENCE_BATCH frames per message: what the browser's cost per message leaves.
 */
async function referenceSeries(page) {
  const frames = await page.evaluate(() => window.bench.recordedFrames());
  const server = await startReferenceServer(frames);
  const meter = pageMeter(page);
  const results = [];
  try {
    for (const batch of [1, REFERENCE_BATCH]) {
      const n = REFERENCE_RATE * STEP_SECONDS;
      await meter.reset(REFERENCE_RATE, 0);
      const opened = await page.evaluate(([p, r, c, b]) => window.bench.openReference(p, r, c, b), [server.port, REFERENCE_RATE, n, batch]);
      if (opened !== 'open') throw new Error(`reference socket: ${opened}`);
      const t0 = Date.now();
      let last = -1;
      let stableSince = Date.now();
      for (;;) {
        await sleep(100);
        const s = await meter.read();
        if (s.count >= n) break;
        if (s.count !== last) {
          last = s.count;
          stableSince = Date.now();
        } else if (Date.now() - stableSince > 1000) break;
        if (Date.now() - t0 > STEP_SECONDS * 3000 + 3000) break;
      }
      await page.evaluate(() => window.bench.closeBare());
      const s = await meter.read();
      const spanMs = s.last - s.first;
      const r = { batch, n, count: s.count, spanMs, achieved: s.count > 1 && spanMs > 0 ? ((s.count - 1) * 1000) / spanMs : 0 };
      r.keptUp = r.count === n && spanMs <= ((n - 1) / REFERENCE_RATE) * 1000 * 1.05 + 50;
      log(
        `  reference ${fmt(REFERENCE_RATE)}/s, ${batch} frame${batch > 1 ? 's' : ''} a message: ${fmt(r.count)} of ${fmt(n)} frames in ` +
          `${fmt(spanMs)} ms = ${fmt(r.achieved)}/s ${r.keptUp ? 'kept up' : 'FELL BEHIND'}`,
      );
      results.push(r);
    }
  } finally {
    server.close();
  }
  return results;
}

// ---- main ----

async function main() {
  outDir = mkdtempSync(join(tmpdir(), 'vantrel-stream-ingest-'));
  log('stream-ingest: building the bench page with Vite');
  await build({
    root: join(HERE, 'page'),
    configFile: false,
    logLevel: 'warn',
    base: '/',
    publicDir: false,
    build: { outDir, emptyOutDir: true, target: 'es2022', reportCompressedSize: false },
  });

  const port = await startSim(outDir);
  const base = `http://${HOST}:${port}`;
  log(`stream-ingest: sim on ${base}`);
  const token = await signIn(base);

  log('sim -> bare Node client');
  const node = await nodeSeries(base, token);
  if (node.codes.length === 0) throw new Error('no price frames seen; cannot tell the flood codes');

  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
  const page = await browser.newPage();
  const pageErrors = [];
  page.on('pageerror', (err) => pageErrors.push(String(err)));
  await page.goto(`${base}/`);
  await page.waitForFunction(() => typeof window.bench === 'object');
  await page.evaluate((t) => window.bench.init(t), token);

  log('sim -> bare WebSocket in Chromium');
  const bare = await bareSeries(base, page);
  log(`sim -> real market socket + live price store + order-book store (${node.codes.length} codes) in Chromium`);
  const stores = await storeSeries(base, page, node.codes);
  log('loopback Node server -> bare WebSocket in Chromium, the recorded frames');
  const reference = await referenceSeries(page);
  if (pageErrors.length) log(`page errors: ${pageErrors.slice(0, 3).join(' | ')}`);

  report({ node, bare, stores, reference });
}

function verdict(met) {
  return met ? 'target met' : 'target NOT met';
}

function ceiling(series) {
  return series.topped ? `≥ ${fmt(series.sustained)}/s (highest rate tried)` : `${fmt(series.sustained)}/s (peak measured ${fmt(series.peak)}/s)`;
}

function report({ node, bare, stores, reference }) {
  const { replay, main } = stores;
  const ratio = replay.applyMs / replay.splitMs;
  const perFrameUs = (replay.applyMs * 1000) / replay.frames;
  const storeCeiling = (replay.frames * 1000) / replay.applyMs;
  const fpsMet = stores.sustained >= TARGET_FPS;
  // Judged on the tasks the browser measured; a late timer can also mean the OS ran something else.
  const taskMet = main.supported && main.longestTaskMs <= TARGET_TASK_MS;

  log('');
  log('stream-ingest results');
  log(`  sim -> Node client kept up with       ${ceiling(node)}; worst hold-up at 5,000/s ${fmt1(node.watch.lagMs)} ms`);
  log(`  sim -> bare browser socket kept up with ${ceiling(bare)}; worst hold-up at 5,000/s ${fmt1(bare.watch.lagMs)} ms`);
  log(`  1. sustained frames/s into the real stores: ${ceiling(stores)}  (target ≥ ${fmt(TARGET_FPS)}/s: ${verdict(fpsMet)})`);
  log(
    `  2. parse + apply vs bare split over the same ${fmt(replay.frames)} recorded frames: ${replay.applyMs.toFixed(2)} ms vs ` +
      `${replay.splitMs.toFixed(2)} ms = ${ratio.toFixed(2)}x  (target within ${TARGET_RATIO}x: ${verdict(ratio <= TARGET_RATIO)})`,
  );
  for (const [kind, k] of Object.entries(replay.kinds)) {
    if (kind === 'all') continue;
    log(`     ${kind.padEnd(10)} ${fmt(k.frames).padStart(6)} frames: ${k.applyMs.toFixed(2)} ms vs ${k.splitMs.toFixed(2)} ms = ${(k.applyMs / k.splitMs).toFixed(2)}x`);
  }
  if (replay.appliedPerRound !== replay.frames) log(`     (only ${fmt(replay.appliedPerRound)} of them reached a store)`);
  log(`     ${perFrameUs.toFixed(2)} µs a frame on the main thread: the stores alone could take ~${fmt(storeCeiling)} frames/s`);
  log(
    `  3. longest main-thread task at ${fmt(WATCH_RATE)} frames/s over ${WATCH_SECONDS} s: ` +
      `${!main.supported ? 'long tasks not reported by this browser' : main.longTasks ? `${main.longestTaskMs.toFixed(0)} ms (${main.longTasks} long tasks)` : 'no long task (none ≥ 50 ms)'}; ` +
      `a 10 ms timer ran late by at most ${main.timerLatenessMs.toFixed(1)} ms  (target none over ${TARGET_TASK_MS} ms: ${verdict(taskMet)})`,
  );
  if (!fpsMet) {
    const simBound = node.sustained < TARGET_FPS;
    const browserBound = !simBound && bare.sustained < TARGET_FPS;
    const where = simBound
      ? "sim's sending (a bare Node client falls behind too)"
      : browserBound
        ? "the browser's socket delivery (a bare page socket falls behind too)"
        : `the stores (a bare page socket kept up with ${fmt(bare.sustained)}/s)`;
    log(`  bottleneck below ${fmt(TARGET_FPS)}/s: ${where}`);
    const [single, batched] = reference;
    log(
      `  the browser took ${fmt(single.achieved)} frames/s at one frame a message and ${fmt(batched.achieved)} frames/s at ` +
        `${batched.batch} a message from a loopback server: its cost is per message, not per frame`,
    );
  }
  log(`  run time ${((Date.now() - started) / 1000).toFixed(1)} s; load average ${loadavg()[0].toFixed(1)} on this machine (figures from the browser are sensitive to it)`);
}

main()
  .catch((err) => {
    console.error(`stream-ingest failed: ${err?.stack ?? err}`);
    process.exitCode = 1;
  })
  .finally(async () => {
    if (browser) await browser.close().catch(() => {});
    browser = null;
    cleanUp();
  });
