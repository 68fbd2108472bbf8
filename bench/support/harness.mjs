// What the browser benchmarks share: sim started on a free port with the browser build, its control surface,
// the sandbox address routed to it, and the page probe of long tasks, frame intervals and heap.
import { socketRedirectScript } from '../../e2e/support/socketRedirect.mjs';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const REPO = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SIM_BINARY = process.env.VANTREL_SIM_BINARY || join(REPO, 'build', 'sim', 'vantrel-sim');
const STATIC_DIR = join(REPO, 'ui', 'dist', 'browser');
export const CHROMIUM = process.env.VANTREL_BENCH_CHROMIUM || process.env.VANTREL_CHROMIUM || '/usr/bin/chromium';
export const SANDBOX = 'http://127.0.0.1:4000';

/** `staticDir` and `binary` serve another checkout's browser build (a bench beside an older commit). */
export function startSim(extraArgs = [], { staticDir = STATIC_DIR, binary = SIM_BINARY } = {}) {
  if (!existsSync(binary)) throw new Error(`${binary} is missing: cmake --build build --target vantrel-sim`);
  if (!existsSync(join(staticDir, 'index.html'))) throw new Error(`${staticDir} is missing: node scripts/build-ui.mjs`);
  // The first session, pinned, so the market stays open for the whole run.
  const args = ['--port', '0', '--static', staticDir, '--market-status', '3', '--start-time', '2026-12-16T10:30:00+07:00', ...extraArgs];
  const proc = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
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

export async function control(sim, path, body) {
  const res = await fetch(`${sim.baseUrl}/__sim${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: body === undefined ? undefined : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`sim ${path}: ${res.status} ${await res.text()}`);
  return res.json();
}

export async function routeToSim(context, sim) {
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
  // Every frame the page takes in is counted, so a bench can tell a flooded page from an idle one.
  await context.addInitScript({ content: socketRedirectScript(`ws://127.0.0.1:${sim.port}/`, { count: true }) });
}

/** Frames the page's streams (its own and its workers') have taken in since it loaded. */
export async function framesIn(page) {
  let n = await page.evaluate(() => window.__framesIn ?? 0);
  for (const worker of page.workers()) n += await worker.evaluate(() => self.__framesIn ?? 0).catch(() => 0);
  return n;
}

/** Frames sim has sent on all its stream connections, and how many connections are open. */
export async function framesSent(sim) {
  const state = (await control(sim, '/stream/state')).data;
  const connections = state.connections ?? [];
  return { frames: connections.reduce((n, c) => n + (c.framesSent ?? 0), 0), connections: connections.length, opened: state.opened ?? 0 };
}

/**
 * What the flooded pages took in during a phase against what sim sent on its streams, as a line to print;
 * throws when the pages took in far less (fewer than half), or when sim had no stream to send on at all (a
 * browser that reports itself offline opens none): the bench would time an idle page and call it flooded.
 */
export function framesTaken(received, sentBefore, sentAfter) {
  const sent = sentAfter.frames - sentBefore.frames;
  const reopened = sentAfter.opened - sentBefore.opened;
  const line =
    `stream frames in the flood: the page(s) took in ${received}, sim sent ${sent} on ${sentAfter.connections} connection(s)` +
    (reopened ? ` (${reopened} opened meanwhile; frames of connections closed since are not in sim's count)` : '');
  if (sentAfter.connections === 0 || sent === 0) throw new Error(`${line}: no stream reached the page(s); is the browser offline?`);
  if (received < sent / 2) throw new Error(`${line}: far below what sim sent, the figures would be of an idle page`);
  return line;
}

// Installed before the page's own code: long tasks and animation-frame intervals, cleared per phase.
export const PROBE = `(() => {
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
  probe.nextFrame = () => new Promise((r) => requestAnimationFrame(() => r()));
})();`;


export const percentile = (values, p) => {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
