import { expect, test, type Page } from '../support/test';
import {
  connectionLight,
  expectAllLights,
  lastPrice,
  MARKET_STATUS,
  openSignedIn,
  routeAllToSim,
  serveAccount,
  shownAmount,
  startMarketSim,
  StreamLog,
  unlockTrading,
  type StreamEndpoint,
  type StreamRecord,
} from '../support/market';
import type { Sim } from '../support/sim';

// One holding of 100 shares and no cash: the asset summary's total is exactly the live price x 100.
const CODE = 'BKNU';
const SHARES = 100;
const AVG_PRICE = 900;

let sim: Sim;
let streams: StreamLog;

test.beforeEach(async ({ context, page }) => {
  sim = await startMarketSim();
  await routeAllToSim(context, sim);
  streams = new StreamLog(page);
});

test.afterEach(async () => {
  await sim?.stop();
});

const step = (count = 1) => sim.control('POST', '/market/step', { count });

interface StreamState {
  connections: { endpoint: string; username: string; subscriptions: string[] }[];
}
const streamState = async () => (await sim.control<StreamState>('GET', '/stream/state')).body.data!;

/** Signed in with trading unlocked, the account's holding priced live in the open profile menu. */
async function withLiveHolding(page: Page) {
  await serveAccount(page.context(), [{ code: CODE, total: SHARES, avgPrice: AVG_PRICE }], 0);
  await sim.control('POST', '/market/status', { current: MARKET_STATUS.FIRST_SESSION });
  await openSignedIn(page, sim);
  await expectAllLights(page, 'open', ['market', 'order-book']);
  await unlockTrading(page);
  await expectAllLights(page, 'open');
  await page.getByRole('button', { name: 'Profile menu' }).click();
  const total = page.getByTestId('asset-summary').locator('[data-masked]').first();
  await expect(total).toBeVisible();
  return total;
}

const priceSub = `sub|market|price|${CODE}`;
const count = (list: string[], pred: (s: string) => boolean) => list.filter(pred).length;

test('after sign-in the market and order-book connections open; the PIN unlocks trading and the trade connection opens', async ({ page }) => {
  await openSignedIn(page, sim);
  // Without a trading session only the two market connections run.
  await expectAllLights(page, 'open', ['market', 'order-book']);
  await expect(connectionLight(page, 'trade')).toHaveAttribute('data-tone', 'muted');
  expect(streams.of('market')).toHaveLength(2);
  expect(streams.of('trade')).toHaveLength(0);
  for (const r of streams.records) expect(r.url).toMatch(/\/market\?key=[0-9a-f]+$/);
  // Both market connections are held by the page's one stream worker (its module loaded and listening).
  await expect.poll(() => page.workers().length).toBe(1);
  expect(await page.workers()[0].evaluate(() => typeof self.onmessage)).toBe('function');

  await unlockTrading(page);
  await expect(connectionLight(page, 'trade')).toHaveAttribute('data-state', 'open', { timeout: 20_000 });
  await expect(connectionLight(page, 'trade')).toHaveAttribute('data-tone', 'success');
  await expectAllLights(page, 'open');
  expect(streams.of('trade')).toHaveLength(1);
  expect(streams.of('trade')[0].url).toMatch(/\/trade\?key=[0-9a-f]+$/);
  // Each connection spent its own one-time key, and sim sees all three as the signed-in user.
  expect(new Set(streams.records.map((r) => new URL(r.url).searchParams.get('key'))).size).toBe(3);
  const state = await streamState();
  expect(state.connections.map((c) => [c.endpoint, c.username]).sort()).toEqual([['market', 'budi'], ['market', 'budi'], ['trade', 'budi']]);
});

test("live prices tick in the profile menu's asset summary", async ({ page }) => {
  const total = await withLiveHolding(page);
  // One subscription for the held code, on one market connection.
  await expect.poll(() => count(StreamLog.commands(streams.of('market')), (c) => c === priceSub)).toBe(1);

  // Step the market until two different prices of the code have come in; the total follows each.
  const seen: number[] = [];
  for (let tick = 0; tick < 2; tick++) {
    await expect
      .poll(
        async () => {
          const p = lastPrice(streams.of('market'), CODE);
          if (p === undefined || p === seen[seen.length - 1]) {
            await step();
            return undefined;
          }
          return p;
        },
        { timeout: 20_000, intervals: [50] },
      )
      .not.toBeUndefined();
    const price = lastPrice(streams.of('market'), CODE)!;
    seen.push(price);
    await expect.poll(async () => shownAmount(await total.innerText())).toBe(price * SHARES);
  }
  expect(seen[0]).not.toBe(seen[1]);
  expect(shownAmount(await total.innerText())).not.toBe(AVG_PRICE * SHARES);
});

const isPortfolioSub = (c: string) => c.startsWith('sub|portfolio|');
const priceCommands = (records: readonly StreamRecord[]) => StreamLog.commands(records).filter((c) => c.endsWith(`|price|${CODE}`));

/** Steps the market until a price frame of the held code arrives on one of the connections. */
async function expectPriceFrame(records: readonly StreamRecord[]) {
  await expect
    .poll(
      async () => {
        if (lastPrice(records, CODE) !== undefined) return true;
        await step();
        return false;
      },
      { timeout: 20_000, intervals: [50] },
    )
    .toBe(true);
}

const DROPS = [
  { name: 'every connection, without a closing handshake', body: { mode: 'abort' }, dropped: ['market', 'market', 'trade'] },
  { name: 'every connection, with close code 1001', body: { mode: 'close', code: 1001 }, dropped: ['market', 'market', 'trade'] },
  { name: 'the market connections only', body: { endpoint: 'market' }, dropped: ['market', 'market'] },
  { name: 'the trade connection only', body: { endpoint: 'trade' }, dropped: ['trade'] },
] as const;

/** Signed in with a live holding, then one drop; answers what each connection sent after it. */
async function dropAndReconnect(page: Page, body: object, dropped: readonly StreamEndpoint[], beforeDrop?: () => Promise<unknown>) {
  await withLiveHolding(page);
  await expect.poll(() => priceCommands(streams.of('market'))).toEqual([priceSub]);
  // Balance and positions for the top bar, today's orders for the order form of the workspace on "/".
  await expect.poll(() => StreamLog.commands(streams.of('trade')).filter(isPortfolioSub).length).toBe(3);
  const accountSubs = StreamLog.commands(streams.of('trade')).filter(isPortfolioSub).sort();
  expect(accountSubs).toEqual([
    expect.stringMatching(/^sub\|portfolio\|balance\|\d+_FIX$/),
    expect.stringMatching(/^sub\|portfolio\|order\|\d+_FIX$/),
    expect.stringMatching(/^sub\|portfolio\|stock\|\d+_FIX$/),
  ]);
  const first = [...streams.records];
  expect(first).toHaveLength(3);
  const mark = new Map(first.map((r) => [r, r.sent.length]));
  const since = (records: readonly StreamRecord[]) => records.map((r) => ({ ...r, sent: r.sent.slice(mark.get(r) ?? 0) }));

  await beforeDrop?.();
  await sim.control('POST', '/stream/drop', body);
  const droppedFirst = first.filter((r) => dropped.includes(r.endpoint));
  await expect.poll(() => droppedFirst.every((r) => r.closed)).toBe(true);
  // The lights of the dropped connections show the outage (a close is retried only after 3 s).
  const lights = dropped.includes('market') ? (['market', 'order-book'] as const) : (['trade'] as const);
  for (const name of lights) await expect(connectionLight(page, name)).not.toHaveAttribute('data-state', 'open');
  await expect.poll(() => streams.live().length).toBe(3);
  await expectAllLights(page, 'open');
  const market = streams.live('market');
  const trade = streams.live('trade');
  // The price subscription is live on the market connection, new or kept.
  await expect.poll(() => priceCommands(streams.of('market')).at(-1)).toBe(priceSub);
  await expectPriceFrame(market);
  if (dropped.includes('trade')) {
    await expect.poll(() => StreamLog.commands(trade).filter(isPortfolioSub).sort()).toEqual(accountSubs);
  }
  return { first, accountSubs, market: since(market), trade: since(trade) };
}

for (const drop of DROPS) {
  test(`the stream server drops ${drop.name}: each reconnects once and subscribes again once`, async ({ page }) => {
    const droppedMarket = drop.dropped.includes('market' as never);
    const droppedTrade = drop.dropped.includes('trade' as never);
    const { first, accountSubs, market, trade } = await dropAndReconnect(page, drop.body, drop.dropped);

    // Only the dropped connections came back, once each; the others stayed as they were.
    const fresh = streams.records.slice(first.length);
    expect(fresh.map((r) => r.endpoint).sort()).toEqual([...drop.dropped].sort());
    expect(first.filter((r) => !r.closed).map((r) => r.endpoint).sort()).toEqual(
      droppedMarket ? (droppedTrade ? [] : ['trade']) : ['market', 'market'],
    );

    // The account's subscriptions: once each on a new trade connection, nothing again on a kept one.
    expect(StreamLog.commands(trade).filter(isPortfolioSub).sort()).toEqual(droppedTrade ? accountSubs : []);
    // The held code's "sub": exactly once on the new market connection, or nothing on the kept one.
    expect(priceCommands(market)).toEqual(droppedMarket ? [priceSub] : []);
    // sim holds each subscription once.
    const state = await streamState();
    expect(state.connections).toHaveLength(3);
    for (const c of state.connections) expect(new Set(c.subscriptions).size).toBe(c.subscriptions.length);
    expect(state.connections.flatMap((c) => c.subscriptions).filter((s) => s.endsWith(`price|${CODE}`))).toHaveLength(1);
  });
}

test('when every connection drops at once, the new market connection subscribes the held code exactly once', async ({ page }) => {
  // The positions reload on the new trade connection hands the same codes to the live prices again;
  // that must not drop and re-add them ("unsub", then "sub") on the fresh market connection.
  const batches = () => sim.output.split('\n').filter((l) => l.startsWith('GET /api/catalog/company/price ')).length;
  let batchesBefore = 0;
  // sim answers slowly where the race lies, so the order is the same on every run: the new trade
  // connection (and with it the positions reload) comes while the price renewal is still in flight.
  const { market } = await dropAndReconnect(page, { mode: 'abort' }, ['market', 'market', 'trade'], async () => {
    batchesBefore = batches();
    await sim.delay({ ms: 1500, path: '/identity/socket-token/trade' });
    await sim.delay({ ms: 3000, path: '/catalog/company/price' });
  });
  // Until the renewal has been answered and applied.
  await expect.poll(batches, { timeout: 15_000 }).toBeGreaterThan(batchesBefore);
  expect(priceCommands(market)).toEqual([priceSub]);
});
