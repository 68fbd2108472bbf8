import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { startSim, type RunningSim } from '../../test-support/sim';
import { loginDemoUser } from '../../test-support/tradingSim';
import { apiRequest, setApiBaseUrl } from '../../session/api/apiRequest';
import { setAccessToken } from '../../session/session/state';
import { priceChartService, type PricePoint } from './PriceChartService';
import { PriceChartStore } from './PriceChartStore';

// The intraday series against sim's trade-book chart. Sim starts late in the second session (with the market
// pinned, so nothing moves): it holds the day replayed from the open up to its clock, the last minute being
// the one before it.
const START = '2026-12-16T15:00:00+07:00';
const LAST_MINUTE = '14:59';
let sim: RunningSim;

beforeAll(async () => {
  sim = await startSim(['--start-time', START]);
  setApiBaseUrl(sim.apiUrl);
  const login = await loginDemoUser();
  setAccessToken(login.data!.token.accessToken);
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  setAccessToken('');
  await sim?.stop();
});

/** The service, keeping the cursor of every request. */
function recordingService() {
  const asked: string[] = [];
  const get = vi.fn((c: string, cursor: string) => {
    asked.push(cursor);
    return priceChartService.getPriceChart(c, cursor);
  });
  return { asked, get };
}

describe('PriceChartStore against sim', () => {
  it('takes the day, then asks from the last time held and merges without duplicates', async () => {
    const api = recordingService();
    const store = new PriceChartStore(api.get);
    let resolveFirst!: () => void;
    const answered = new Promise<void>((r) => (resolveFirst = r));
    const stop = store.subscribe('BKNU', (_data, loading) => {
      if (!loading) resolveFirst();
    });
    await answered;
    const first = store.entry('BKNU')!.data!;
    expect(first.length).toBeGreaterThan(1);
    expect(new Set(first.map((p) => p.time)).size).toBe(first.length);
    expect(api.asked).toEqual(['']);

    const again = new Promise<void>((r) => (resolveFirst = r));
    store.execFetch('BKNU');
    await again;
    const last = first[first.length - 1].time;
    expect(api.asked).toEqual(['', last]);
    const merged = store.entry('BKNU')!.data!;
    expect(merged.slice(0, first.length).map((p) => p.time)).toEqual(first.map((p) => p.time));
    expect(new Set(merged.map((p) => p.time)).size).toBe(merged.length);
    stop();
  });

  it.each([
    ['BKNU', 1],
    ['ihsg', 10_000],
  ])('holds the whole day of %s up to sim\'s clock after one answer', async (code, scale) => {
    const api = recordingService();
    const store = new PriceChartStore(api.get);
    const line = await new Promise<PricePoint[]>((resolve) => {
      const stop = store.subscribe(code, (data, loading) => {
        if (loading) return;
        stop();
        resolve(data ?? []);
      });
    });
    expect(api.asked).toEqual(['']);
    const quote = await apiRequest<{ open: number; current: number }>({ url: `/catalog/company/${code}/price` });
    expect(quote.success).toBe(true);
    expect(line[0]?.price).toBe(quote.data!.open / scale);
    expect(line.at(-1)).toEqual({ time: LAST_MINUTE, price: quote.data!.current / scale });
    // Every minute of both sessions so far has traded.
    const times = line.map((p) => p.time);
    expect(times).toEqual([...times].sort());
    expect(times.filter((t) => t >= '09:00' && t < '12:00')).toHaveLength(180);
    expect(times.filter((t) => t >= '13:30')).toHaveLength(90);
  });

  it('shows an unknown code as an empty series', async () => {
    const store = new PriceChartStore((c, cursor) => priceChartService.getPriceChart(c, cursor));
    const done = new Promise<PricePoint[] | undefined>((resolve) => {
      const stop = store.subscribe('NOPE', (data, loading) => {
        if (loading) return;
        stop();
        resolve(data);
      });
    });
    expect(await done).toEqual([]);
  });
});
