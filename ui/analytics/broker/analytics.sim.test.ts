import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../../session/api/apiRequest';
import { sessionStore } from '../../session/sessionStore';
import { startSim, type RunningSim } from '../../test-support/sim';
import { loginDemoUser } from '../../test-support/tradingSim';
import { PivotService } from '../pivot/pivotService';
import { BrokerAnalyticsService } from './brokerAnalyticsService';

let sim: RunningSim;

beforeAll(async () => {
  sim = await startSim();
  setApiBaseUrl(sim.apiUrl);
  const login = await loginDemoUser();
  sessionStore.setAuth(login.data!);
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  await sim?.stop();
});

const signal = () => new AbortController().signal;

/** The address of the next request, which then goes out as usual. */
function recordNextFetch(): string[] {
  const seen: string[] = [];
  const spy = vi.spyOn(globalThis, 'fetch').mockImplementation(((input: RequestInfo | URL, init?: RequestInit) => {
    seen.push(String(input));
    spy.mockRestore();
    return fetch(input, init);
  }) as typeof fetch);
  return seen;
}
const RANGE = { start: '2026-12-01', end: '2026-12-16' };

describe('the broker-analytics and pivot clients against the sandbox broker', () => {
  it('all investors and all boards send no investor or market key', async () => {
    const seen = recordNextFetch();
    const res = await BrokerAnalyticsService.getBrokerSummary(signal(), 'BKNU', { ...RANGE, market: '', investor: '', net: 'false' });
    expect(res.success).toBe(true);
    const url = new URL(seen[0]!);
    expect([...url.searchParams.keys()].sort()).toEqual(['end', 'net', 'start']);
    expect(url.searchParams.get('net')).toBe('false');
  });

  it('each call answers in its shape', async () => {
    const brokers = await BrokerAnalyticsService.getBrokers();
    expect(brokers.data?.[0]).toEqual({ code: 'ZV', name: 'Talvessor Veskarind', type: 'D' });

    const summary = await BrokerAnalyticsService.getBrokerSummary(signal(), 'BKNU', { ...RANGE, market: 'RG', investor: 'A', net: 'true' });
    expect(summary.data?.buys.length).toBeGreaterThan(0);
    expect(summary.data?.foreign?.foreignBuyVal).toBeGreaterThan(0);

    const activity = await BrokerAnalyticsService.getBrokerActivity(signal(), 'ZV', { ...RANGE, p: '0', s: '50', net: 'false' });
    expect(activity.data?.length).toBeGreaterThan(0);
    expect(activity.data?.[0]?.buy?.code).toMatch(/^[A-Z]{4}$/);

    const ranks = await BrokerAnalyticsService.getBrokerRanks(signal(), { ...RANGE, market: '' });
    expect(ranks.data?.[0]).toEqual(expect.objectContaining({ code: expect.any(String), tVal: expect.any(Number), nVal: expect.any(Number) }));

    const top = await BrokerAnalyticsService.getTopStocks(signal(), { ...RANGE, p: '0', s: '3' });
    expect(top.data).toHaveLength(3);
    expect(top.data?.[0]).toEqual(expect.objectContaining({ code: expect.any(String), val: expect.any(Number), lot: expect.any(Number), freq: expect.any(Number), avg: expect.any(Number) }));

    const active = await PivotService.getTradingIdea(signal(), false, { p: '0', s: '5' });
    expect(active.data?.length).toBeGreaterThan(0);
    expect(active.data!.every((i) => i.expired === false)).toBe(true);
    const history = await PivotService.getTradingIdea(signal(), true, { p: '0', s: '5' });
    expect(history.data).toHaveLength(5);
    expect(history.data!.every((i) => i.expired === true)).toBe(true);

    const code = active.data![0]!.code;
    const pivot = await PivotService.getPivot(signal(), code);
    expect(pivot.data?.idea?.code).toBe(code);
    expect(pivot.data?.resistances).toHaveLength(3);
    const bare = await PivotService.getPivot(signal(), 'IHSG', { idea: false });
    expect(bare.data?.idea).toBeUndefined();
    expect(bare.data?.supports).toHaveLength(3);
  });

  it('the foreign and domestic activity of a code over a range, IHSG or one stock', async () => {
    const seen = recordNextFetch();
    const ihsg = await BrokerAnalyticsService.getForeignDomestic(signal(), 'IHSG', RANGE);
    const url = new URL(seen[0]!);
    expect(url.pathname).toBe('/api/analytics/broker/foreign-domestic/IHSG');
    expect(Object.fromEntries(url.searchParams)).toEqual(RANGE);
    expect(ihsg.data?.foreignBuyVal).toBeGreaterThan(0);
    expect(ihsg.data?.foreignRg).toEqual(expect.objectContaining({ buyVal: expect.any(Number), sellFreq: expect.any(Number) }));
    const one = await BrokerAnalyticsService.getForeignDomestic(signal(), 'BKNU', RANGE);
    expect(one.data?.foreignBuyVal).toBeLessThan(ihsg.data!.foreignBuyVal);
    const controller = new AbortController();
    const pending = BrokerAnalyticsService.getForeignDomestic(controller.signal, 'IHSG', RANGE);
    controller.abort();
    expect((await pending).canceled).toBe(true);
  });

  it('a refusal comes back with the server message, and an aborted call as cancelled', async () => {
    const bad = await BrokerAnalyticsService.getBrokerSummary(signal(), 'BKNU', { start: '2026-12-16', end: '2026-12-01' });
    expect(bad).toMatchObject({ success: false, code: 400, message: 'start is after end' });
    const controller = new AbortController();
    const pending = BrokerAnalyticsService.getBrokerRanks(controller.signal, RANGE);
    controller.abort();
    expect((await pending).canceled).toBe(true);
  });
});
