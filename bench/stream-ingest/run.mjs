#!/usr/bin/env node
// Stream-ingest benchmark: sim floods price, trade and order-book frames at rising rates into
//   1. a bare Node WebSocket client (how fast sim gets frames onto the wire),
//   2. a bare browser WebSocket in the page (the engine's own ceiling),
//   3. the real market socket, live price store and order-book store in the same page,
// then replays frames recorded in step 3 side by side with a bare split, and watches the main thread
// while 5,000 frames/s come in. Steps 2 and 3 run in headless Chromium and then in the desktop host's
// engine (a bare WebKitGTK view). The page is driven over a loopback HTTP line, not the devtools
// protocol: an attached devtools client is told of every WebSocket frame, which halves what the
// browser can take. Loopback only; every flood is capped in count and time; the whole run stops
// itself after RUN_LIMIT_MS.
//
//   cmake --build build --target bench-stream-ingest && node bench/stream-ingest/run.mjs
//   (VANTREL_SIM_BINARY, VANTREL_BENCH_WEBVIEW and VANTREL_BENCH_CHROMIUM override the programs)
import { spawn } from 'node:child_process';
import { createCipheriv, createHash, randomBytes } from 'node:crypto';
import http from 'node:http';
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
const WEBVIEW_BINARY = process.env.VANTREL_BENCH_WEBVIEW || join(REPO, 'build', 'bench', 'vantrel-bench-webview');
// The headless shell is Chromium's own headless build; the full browser in headless mode is the fallback.
const CHROMIUM_BINARY =
  process.env.VANTREL_BENCH_CHROMIUM || ['/usr/bin/chromium-headless-shell', '/usr/bin/chromium'].find((p) => existsSync(p)) || '/usr/bin/chromium';
const HOST = '127.0.0.1';
const USER = { username: 'budi', password: 'Budi@2025' };
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];

const RUN_LIMIT_MS = 300_000;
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
let engine = null;
let outDir = null;

function cleanUp() {
  engine?.close();
  engine = null;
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
    reset: (rate, record) => page.call('reset', rate, record),
    read: () => page.call('stats'),
  };
}

async function bareSeries(base, page) {
  const opened = await page.call('openBare');
  if (opened !== 'open') throw new Error(`bare page socket: ${opened}`);
  await untilConnections(base, 1);
  const watch = await floodStep(base, pageMeter(page), WATCH_RATE, STEP_SECONDS);
  log(stepLine(`${page.tag}, bare socket`, watch));
  const series = await risingSeries(base, `${page.tag}, bare socket`, pageMeter(page), RATES);
  await page.call('closeBare');
  await untilConnections(base, 0);
  return { watch, ...series };
}

async function storeSeries(base, page, codes) {
  const ready = await page.call('openStores', codes);
  if (ready !== 'ready') throw new Error(`stores: ${ready}`);
  await untilConnections(base, 1);
  const meter = pageMeter(page);

  await page.call('startWatch');
  const watch = await floodStep(base, meter, WATCH_RATE, WATCH_SECONDS, RECORD_FRAMES);
  const main = await page.call('stopWatch');
  log(stepLine(`${page.tag}, real stores`, watch));

  const series = await risingSeries(base, `${page.tag}, real stores`, meter, RATES);
  await control(base, 'POST', '/stream/flood', { rate: 0 });
  const replay = await page.call('replay', codes, REPLAY_ROUNDS, REPLAY_PASSES);
  if (replay.error) throw new Error(`replay: ${replay.error}`);
  return { watch, main, replay, ...series };
}

/**
 * The recorded frames from a loopback Node server to a bare page socket at REFERENCE_RATE, one frame per
 * message and then REFERENCE_BATCH frames per message: what the browser's cost per message leaves.
 */
async function referenceSeries(page) {
  const frames = await page.call('recordedFrames');
  const server = await startReferenceServer(frames);
  const meter = pageMeter(page);
  const results = [];
  try {
    for (const batch of [1, REFERENCE_BATCH]) {
      const n = REFERENCE_RATE * STEP_SECONDS;
      await meter.reset(REFERENCE_RATE, 0);
      const opened = await page.call('openReference', server.port, REFERENCE_RATE, n, batch);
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
      await page.call('closeBare');
      const s = await meter.read();
      const spanMs = s.last - s.first;
      const r = { batch, n, count: s.count, spanMs, achieved: s.count > 1 && spanMs > 0 ? ((s.count - 1) * 1000) / spanMs : 0 };
      r.keptUp = r.count === n && spanMs <= ((n - 1) / REFERENCE_RATE) * 1000 * 1.05 + 50;
      log(
        `  ${page.tag}, reference ${fmt(REFERENCE_RATE)}/s, ${batch} frame${batch > 1 ? 's' : ''} a message: ${fmt(r.count)} of ${fmt(n)} frames in ` +
          `${fmt(spanMs)} ms = ${fmt(r.achieved)}/s ${r.keptUp ? 'kept up' : 'FELL BEHIND'}`,
      );
      results.push(r);
    }
  } finally {
    server.close();
  }
  return results;
}

// ---- the page's engines, driven over a loopback HTTP line ----

/**
 * A loopback server the page fetches its calls from (`/next`, held open until there is one) and posts
 * their answers to (`/done/<id>`). `call` resolves with the answer or rejects with the page's error.
 */
function startDriverLine(pageOrigin) {
  const queue = [];
  const waiting = new Map();
  const errors = [];
  let parked = null;
  let nextId = 1;
  let stopped = false;
  let onReady;
  const ready = new Promise((r) => (onReady = r));
  const hand = (res, value) => {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': pageOrigin, 'Cache-Control': 'no-store' });
    res.end(JSON.stringify(value));
  };
  const server = http.createServer((req, res) => {
    if (req.headers.origin !== pageOrigin) {
      res.writeHead(403);
      return res.end();
    }
    if (req.method === 'GET' && req.url === '/next') {
      onReady();
      if (stopped) return hand(res, null);
      if (queue.length) return hand(res, queue.shift());
      parked = res;
      return;
    }
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (c) => (body += c));
    req.on('end', () => {
      hand(res, true);
      let value = null;
      try {
        value = JSON.parse(body);
      } catch {
        value = { error: 'unreadable answer' };
      }
      const done = /^\/done\/(\d+)$/.exec(req.url ?? '');
      if (done && waiting.has(Number(done[1]))) {
        const { resolve, reject } = waiting.get(Number(done[1]));
        waiting.delete(Number(done[1]));
        if (value?.error) reject(new Error(`page: ${value.error}`));
        else resolve(value?.value);
      } else if (req.url === '/error') {
        errors.push(String(value));
      }
    });
  });
  const push = (call) => {
    if (parked) {
      const res = parked;
      parked = null;
      hand(res, call);
    } else queue.push(call);
  };
  return new Promise((resolve) => {
    server.listen(0, HOST, () =>
      resolve({
        port: server.address().port,
        ready,
        errors,
        call: (method, ...args) =>
          new Promise((res, rej) => {
            const id = nextId++;
            waiting.set(id, { resolve: res, reject: rej });
            push({ id, method, args });
          }),
        close() {
          stopped = true;
          if (parked) hand(parked, null);
          parked = null;
          for (const { reject } of waiting.values()) reject(new Error('driver line closed'));
          waiting.clear();
          server.close();
          server.closeAllConnections?.();
        },
      }),
    );
  });
}

// The targets are set for headless Chromium; the host's engine is measured beside it for comparison.
const ENGINES = [
  {
    tag: 'chromium',
    judged: true,
    title: `headless Chromium (${CHROMIUM_BINARY.split('/').pop()})`,
    missing: () => (existsSync(CHROMIUM_BINARY) ? null : `${CHROMIUM_BINARY} is missing`),
    argv: (url, profile) => [
      CHROMIUM_BINARY,
      ...(CHROMIUM_BINARY.endsWith('headless-shell') ? [] : ['--headless']),
      ...CHROMIUM_ARGS,
      `--user-data-dir=${profile}`,
      url,
    ],
  },
  {
    tag: 'webkit',
    title: "WebKitGTK view (the desktop host's engine)",
    missing: () => (existsSync(WEBVIEW_BINARY) ? null : `${WEBVIEW_BINARY} is missing; cmake --build build --target bench-stream-ingest`),
    // Its own display, so the run needs none.
    argv: (url) => ['xvfb-run', '-a', '-s', '-screen 0 1280x800x24 -nolisten tcp', WEBVIEW_BINARY, url],
  },
];

/** Starts the engine on the bench page and resolves when the page asks for its first call. */
async function openEngine(spec, base, token) {
  const line = await startDriverLine(base);
  const profile = mkdtempSync(join(tmpdir(), `vantrel-stream-ingest-${spec.tag}-`));
  const [program, ...args] = spec.argv(`${base}/?ctl=${line.port}`, profile);
  // Its own process group, so the engine's helper processes end with it.
  const proc = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let stderr = '';
  proc.stderr.on('data', (d) => (stderr = (stderr + d).slice(-2000)));
  const close = () => {
    line.close();
    try {
      process.kill(-proc.pid, 'SIGTERM');
    } catch {}
    rmSync(profile, { recursive: true, force: true });
  };
  const exited = new Promise((r) => proc.once('exit', r));
  const timeout = sleep(30_000).then(() => 'timeout');
  const first = await Promise.race([line.ready.then(() => 'ready'), exited.then(() => 'exited'), timeout]);
  if (first !== 'ready') {
    close();
    throw new Error(`${spec.title}: the page never called (${first}):\n${stderr}`);
  }
  const page = { tag: spec.tag, title: spec.title, call: line.call, errors: line.errors, close };
  engine = page;
  await page.call('init', token);
  return page;
}

async function engineRun(spec, base, token, codes) {
  const why = spec.missing();
  if (why) {
    log(`${spec.title}: skipped, ${why}`);
    return null;
  }
  const page = await openEngine(spec, base, token);
  try {
    log(`sim -> bare WebSocket in ${spec.title}`);
    const bare = await bareSeries(base, page);
    log(`sim -> real market socket + live price store + order-book store (${codes.length} codes) in ${spec.title}`);
    const stores = await storeSeries(base, page, codes);
    log(`loopback Node server -> bare WebSocket in ${spec.title}, the recorded frames`);
    const reference = await referenceSeries(page);
    if (page.errors.length) log(`page errors: ${page.errors.slice(0, 3).join(' | ')}`);
    return { spec, bare, stores, reference };
  } finally {
    page.close();
    engine = null;
    await untilConnections(base, 0).catch(() => {});
  }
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

  const runs = [];
  for (const spec of ENGINES) {
    const run = await engineRun(spec, base, token, node.codes);
    if (run) runs.push(run);
  }
  if (!runs.length) throw new Error('no engine to run the page in');
  report(node, runs);
}

function ceiling(series) {
  return series.topped ? `≥ ${fmt(series.sustained)}/s (highest rate tried)` : `${fmt(series.sustained)}/s (peak measured ${fmt(series.peak)}/s)`;
}

function report(node, runs) {
  log('');
  log('stream-ingest results');
  log(`  sim -> Node client kept up with ${ceiling(node)}; worst hold-up at 5,000/s ${fmt1(node.watch.lagMs)} ms`);
  for (const { spec, bare, stores, reference } of runs) {
    const { replay, main } = stores;
    const verdict = (met) => (!spec.judged ? 'for comparison' : met ? 'target met' : 'target NOT met');
    const ratio = replay.applyMs / replay.splitMs;
    const perFrameUs = (replay.applyMs * 1000) / replay.frames;
    const storeCeiling = (replay.frames * 1000) / replay.applyMs;
    const fpsMet = stores.sustained >= TARGET_FPS;
    // Judged on the tasks the engine measured; a late timer can also mean the OS ran something else.
    const taskMet = main.supported ? main.longestTaskMs <= TARGET_TASK_MS : null;
    log(`  in ${spec.title}${spec.judged ? '' : ', beside the targets'}:`);
    log(`    bare page socket kept up with ${ceiling(bare)}; worst hold-up at 5,000/s ${fmt1(bare.watch.lagMs)} ms`);
    log(`    1. sustained frames/s into the real stores: ${ceiling(stores)}  (target ≥ ${fmt(TARGET_FPS)}/s: ${verdict(fpsMet)})`);
    log(
      `    2. parse + apply vs bare split over the same ${fmt(replay.frames)} recorded frames: ${replay.applyMs.toFixed(2)} ms vs ` +
        `${replay.splitMs.toFixed(2)} ms = ${ratio.toFixed(2)}x  (target within ${TARGET_RATIO}x: ${verdict(ratio <= TARGET_RATIO)})`,
    );
    for (const [kind, k] of Object.entries(replay.kinds)) {
      if (kind === 'all') continue;
      log(`       ${kind.padEnd(10)} ${fmt(k.frames).padStart(6)} frames: ${k.applyMs.toFixed(2)} ms vs ${k.splitMs.toFixed(2)} ms = ${(k.applyMs / k.splitMs).toFixed(2)}x`);
    }
    if (replay.appliedPerRound !== replay.frames) log(`       (only ${fmt(replay.appliedPerRound)} of them reached a store)`);
    log(`       ${perFrameUs.toFixed(2)} µs a frame on the main thread: the stores alone could take ~${fmt(storeCeiling)} frames/s`);
    log(
      `    3. longest main-thread task at ${fmt(WATCH_RATE)} frames/s over ${WATCH_SECONDS} s: ` +
        `${!main.supported ? 'long tasks not reported by this engine' : main.longTasks ? `${main.longestTaskMs.toFixed(0)} ms (${main.longTasks} long tasks)` : 'no long task (none ≥ 50 ms)'}; ` +
        `a 10 ms timer ran late by at most ${main.timerLatenessMs.toFixed(1)} ms  (target none over ${TARGET_TASK_MS} ms: ${taskMet === null ? 'not reported' : verdict(taskMet)})`,
    );
    if (!fpsMet && spec.judged) {
      const simBound = node.sustained < TARGET_FPS;
      const engineBound = !simBound && bare.sustained < TARGET_FPS;
      const where = simBound
        ? "sim's sending (a bare Node client falls behind too)"
        : engineBound
          ? "the engine's socket delivery (a bare page socket falls behind too)"
          : `the stores (a bare page socket kept up with ${fmt(bare.sustained)}/s)`;
      log(`    bottleneck below ${fmt(TARGET_FPS)}/s: ${where}`);
      const [single, batched] = reference;
      log(
        `    the engine took ${fmt(single.achieved)} frames/s at one frame a message and ${fmt(batched.achieved)} frames/s at ` +
          `${batched.batch} a message from a loopback server: its cost is per message, not per frame`,
      );
    }
  }
  log(`  run time ${((Date.now() - started) / 1000).toFixed(1)} s; load average ${loadavg()[0].toFixed(1)} on this machine (figures from the engines are sensitive to it)`);
}

main()
  .catch((err) => {
    console.error(`stream-ingest failed: ${err?.stack ?? err}`);
    process.exitCode = 1;
  })
  .finally(() => cleanUp());
