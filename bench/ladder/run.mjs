#!/usr/bin/env node
// Ladder benchmark: the browser build in headless Chromium against sim with the market open, the company
// window's fast order tab on the stock with the most price steps sim lists, while sim sends 1,000 order-book
// frames per second for that stock alone. It prints the longest main-thread task and the 95th percentile of
// the animation-frame intervals over the flooded phase, and the time from a click to the order request
// leaving the page: on an armed ladder cell, and on the regular order form's send button, side by side.
//
//   cmake --build build --target vantrel-sim && node scripts/build-ui.mjs && node bench/ladder/run.mjs
//   (VANTREL_SIM_BINARY and VANTREL_BENCH_CHROMIUM override the programs; PHASE_SECONDS and CLICKS shorten it)
import { chromium } from '@playwright/test';
import { CHROMIUM, control, framesIn, framesSent, framesTaken, PROBE, percentile, routeToSim, SANDBOX, startSim } from '../support/harness.mjs';

const USER = { username: 'budi', password: 'Budi@2025', pin: '123456' };
const PHASE_SECONDS = Number(process.env.PHASE_SECONDS || 20);
const CLICKS = Number(process.env.CLICKS || 20);
const BOOKS_PER_SECOND = 1000;
const TARGETS = { longTaskMs: 50, rafP95Ms: 20, clickMs: 16 };
// Cash for 2 x CLICKS one-lot buys of any listed stock, many times over.
const ACCOUNT_CASH = 100_000_000_000;
const RUN_LIMIT_MS = (PHASE_SECONDS + CLICKS * 4 + 180) * 1000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (...args) => console.log(...args);
const median = (values) => percentile(values, 50);

// Records when each new order leaves the page (the page's fetch is the one the API client calls) and the
// time stamp of every click, both on the page's clock.
const REQUEST_PROBE = `(() => {
  const marks = { clicks: [], orders: [] };
  window.__orders = marks;
  document.addEventListener('click', (e) => marks.clicks.push(e.timeStamp), true);
  const native = window.fetch;
  window.fetch = function (input, init) {
    const url = typeof input === 'string' ? input : input.url;
    const method = (init && init.method) || (typeof input === 'string' ? 'GET' : input.method);
    if (/\\/portfolio\\/order$/.test(url) && String(method).toUpperCase() === 'POST') marks.orders.push(performance.now());
    return native.apply(this, arguments);
  };
  marks.reset = () => { marks.clicks = []; marks.orders = []; };
})();`;

// The exchange's price steps, as the ladder counts them (the bands' steps up and down).
const BANDS = [[200, 1], [500, 2], [2000, 5], [5000, 10]];
const tick = (p, up) => (BANDS.find(([bound]) => (up ? p < bound : p <= bound)) ?? [0, 25])[1];
function steps(price) {
  let n = 1;
  for (let p = price.prev + tick(price.prev, true); p <= price.ara && n < 10000; p += tick(p, true)) n++;
  for (let p = price.prev - tick(price.prev, false); p >= price.arb && p > 0 && n < 20000; p -= tick(p, false)) n++;
  return n;
}

async function widestStock(sim, token) {
  const seen = new Map();
  for (const letter of 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') {
    const res = await fetch(`${sim.baseUrl}/api/catalog/company/search?q=${letter}`, { headers: { Authorization: `Bearer ${token}` } });
    const list = (await res.json()).data ?? [];
    for (const c of list) if (c.price && !c.suspend && !seen.has(c.code)) seen.set(c.code, steps(c.price));
  }
  return [...seen.entries()].sort((a, b) => b[1] - a[1])[0];
}

async function clickToRequest(page, click) {
  await page.evaluate(() => window.__orders.reset());
  await click();
  await page.waitForFunction(() => window.__orders.orders.length > 0, null, { timeout: 10_000 });
  const { clicks, orders } = await page.evaluate(() => window.__orders);
  return orders[0] - clicks[clicks.length - 1];
}

async function main() {
  const hardStop = setTimeout(() => {
    console.error(`bench: stopped after ${RUN_LIMIT_MS / 1000} s`);
    process.exit(2);
  }, RUN_LIMIT_MS);
  const sim = await startSim(['--market-interval', '0']);
  // Every measured click leaves a resting buy on the widest stock (its lots cost millions each): the demo
  // account's buying power would run out part-way and the form's send button then rightly stays disabled.
  await control(sim, '/portfolio/account', { username: USER.username, cash: ACCOUNT_CASH });
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const context = await browser.newContext({ viewport: { width: 1600, height: 900 } });
    await routeToSim(context, sim);
    // No confirmation for the regular form, so its send button posts like the armed cell does.
    await context.route(`${SANDBOX}/api/workspace/settings`, async (route) => {
      if (route.request().method() !== 'GET') return route.fallback();
      const response = await route.fetch({ url: sim.baseUrl + '/api/workspace/settings' });
      const body = await response.json();
      if (body?.data) body.data.orderConfirm = false;
      await route.fulfill({ response, json: body, headers: { ...response.headers(), 'access-control-allow-origin': sim.baseUrl } });
    });
    await context.addInitScript({ content: PROBE });
    await context.addInitScript({ content: REQUEST_PROBE });
    const page = await context.newPage();
    let token = '';
    page.on('request', (r) => {
      const auth = r.headers()['authorization'];
      if (!token && auth && r.url().includes('/api/catalog/')) token = auth.replace(/^Bearer /, '');
    });
    await page.goto(sim.baseUrl + '/');
    await page.getByPlaceholder('Enter your username').fill(USER.username);
    await page.getByPlaceholder('Enter your password').fill(USER.password);
    await page.getByRole('button', { name: 'Login', exact: true }).click();
    await page.getByTestId('main-layout').waitFor();
    for (let i = 0; i < 50 && !token; i++) await sleep(100);
    const [code, rows] = await widestStock(sim, token);
    log(`stock with the most price steps: ${code} (${rows} rows)`);

    await page.getByTestId('top-bar').getByRole('button', { name: 'Start Trading' }).click();
    await page.getByRole('heading', { name: 'Verifikasi PIN' }).waitFor();
    await page.keyboard.type(USER.pin);
    await page.keyboard.press('Enter');
    await page.getByTestId('top-bar').getByRole('button', { name: 'Logout trading' }).waitFor({ timeout: 15_000 });

    await page.keyboard.press('F2');
    const win = page.getByTestId('company-window');
    await win.getByRole('textbox', { name: 'Stock code' }).fill(code);
    await page.keyboard.press('Enter');
    await win.getByTestId('company-code').filter({ hasText: code }).waitFor();
    await win.getByRole('tab', { name: 'Fast Order', exact: true }).click();
    const ladder = win.getByTestId('ladder');
    await ladder.waitFor();
    await ladder.getByTestId('ladder-row').first().waitFor();
    await sleep(2000);

    await control(sim, '/stream-rate', { booksPerSecond: BOOKS_PER_SECOND, code });
    await sleep(2000);
    await page.evaluate(() => window.__bench.reset());
    const before = { sent: await framesSent(sim), received: await framesIn(page) };
    await sleep(PHASE_SECONDS * 1000);
    const { tasks, frames } = await page.evaluate(() => ({ tasks: window.__bench.ownTasks(), frames: window.__bench.frames }));
    const taken = framesTaken((await framesIn(page)) - before.received, before.sent, await framesSent(sim));

    // An armed cell low in the ladder (the orders rest there): the first click arms, the measured one sends.
    const cell = ladder.getByTestId('ladder-buy').nth(await ladder.getByTestId('ladder-buy').count() - 3);
    const restingPrice = Number((await cell.getAttribute('data-price')) ?? 0);
    const ladderTimes = [];
    for (let i = 0; i < CLICKS; i++) {
      await cell.click();
      await page.waitForFunction((el) => el.getAttribute('data-armed') === 'send', await cell.elementHandle());
      ladderTimes.push(await clickToRequest(page, () => cell.click()));
      await page.waitForFunction((el) => el.getAttribute('data-armed') !== 'send' && !el.querySelector('.dai-loading'), await cell.elementHandle());
    }

    await win.getByRole('tab', { name: 'Order', exact: true }).click();
    const form = win.getByTestId('order-form');
    await form.waitFor();
    const priceField = form.locator('label').filter({ has: page.getByText('Price', { exact: true }) }).locator('input');
    const lotField = form.locator('label').filter({ has: page.getByText('Lot', { exact: true }) }).locator('input');
    const send = form.getByTestId('order-send');
    const formTimes = [];
    for (let i = 0; i < CLICKS; i++) {
      await priceField.fill(String(restingPrice));
      await lotField.fill('1');
      await lotField.press('Tab');
      await page
        .waitForFunction((el) => !el.disabled, await send.elementHandle(), { timeout: 10_000 })
        .catch(async (error) => {
          throw new Error(`the order form's send button stayed disabled:\n${await form.innerText()}`, { cause: error });
        });
      formTimes.push(await clickToRequest(page, () => send.click()));
      await page.waitForFunction((el) => !el.querySelector('.dai-loading'), await send.elementHandle());
    }
    const sent = (await control(sim, '/stream-rate')).data;
    await control(sim, '/stream-rate', { booksPerSecond: 0 });

    const ms = (n) => (Number.isFinite(n) ? n.toFixed(1) + ' ms' : '-');
    const longest = tasks.length ? Math.max(...tasks) : 0;
    const over = tasks.filter((d) => d > TARGETS.longTaskMs).length;
    const rafP95 = percentile(frames, 95);
    log('');
    log(`flooded phase (${PHASE_SECONDS} s, ${BOOKS_PER_SECOND} ${code} book frames/s; sim sent ${sent.books})`);
    log(`  ${taken}`);
    // The browser reports only tasks over 50 ms: none reported means the longest stayed under that.
    const longestText = tasks.length ? ms(longest) : `under ${TARGETS.longTaskMs} ms (none reported)`;
    log(`  longest task ${longestText}, tasks over 50 ms: ${over}, rAF p95 ${ms(rafP95)} over ${frames.length} frames`);
    log(`click to order request, ${CLICKS} clicks each, under the same flood:`);
    log(`  armed ladder cell       median ${ms(median(ladderTimes))}   max ${ms(Math.max(...ladderTimes))}`);
    log(`  order form send button  median ${ms(median(formTimes))}   max ${ms(Math.max(...formTimes))}`);
    log(
      `targets: no task over ${TARGETS.longTaskMs} ms: ${over === 0 ? 'met' : 'missed'}; ` +
        `rAF p95 <= ${TARGETS.rafP95Ms} ms: ${rafP95 <= TARGETS.rafP95Ms ? 'met' : 'missed'}; ` +
        `ladder click median <= ${TARGETS.clickMs} ms: ${median(ladderTimes) <= TARGETS.clickMs ? 'met' : 'missed'}`,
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
