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
import { chromium } from '@playwright/test';
import { CHROMIUM, control, framesIn, framesSent, framesTaken, PROBE, percentile, routeToSim, startSim } from '../support/harness.mjs';

const USER = { username: 'budi', password: 'Budi@2025' };
const CODE = 'BKNU';
const PHASE_SECONDS = Number(process.env.PHASE_SECONDS || 30);
const FIRST_HEAP_SECONDS = 5;
const FLOOD = { tradesPerSecond: 1000, booksPerSecond: 2000 };
const TARGETS = { longTaskMs: 50, rafP95Ms: 20, heapGrowth: 0.1 };
const RUN_LIMIT_MS = (PHASE_SECONDS * 2 + 120) * 1000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (...args) => console.log(...args);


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
  // The market moves only by the flood, so the idle phase sees no frames.
  const sim = await startSim(['--market-interval', '0']);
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
    let before = { sent: null, received: 0 };
    results.push(
      await phase(
        page,
        `flood ${FLOOD.tradesPerSecond} trades/s + ${FLOOD.booksPerSecond} books/s`,
        async () => {
          before = { sent: await framesSent(sim), received: await framesIn(page) };
          await control(sim, '/stream-rate', FLOOD);
        },
        async () => {
          const sent = (await (await fetch(`${sim.baseUrl}/__sim/stream-rate`)).json()).data;
          await control(sim, '/stream-rate', { tradesPerSecond: 0, booksPerSecond: 0 });
          return { sent, taken: framesTaken((await framesIn(page)) - before.received, before.sent, await framesSent(sim)) };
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
    log(flood.taken);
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
