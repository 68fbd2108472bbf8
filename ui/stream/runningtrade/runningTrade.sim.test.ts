import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../../session/api/apiRequest';
import { identityService } from '../../session/identity/identityService';
import { setAccessToken } from '../../session/session/state';
import { startSim, type RunningSim } from '../../test-support/sim';
import { loginDemoUser } from '../../test-support/tradingSim';
import { MarketSocket } from '../connection/MarketSocket';
import { RunningTradeStore } from './RunningTradeStore';

let sim: RunningSim;

beforeAll(async () => {
  // A first session whose market moves only when the test steps it.
  sim = await startSim(['--market-status', '3', '--market-interval', '0']);
  setApiBaseUrl(sim.apiUrl);
  const login = await loginDemoUser();
  setAccessToken(login.data!.token.accessToken);
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  await sim?.stop();
});

/** The trade subscriptions sim holds for the market connection. */
async function tradeSubscriptions(): Promise<string[]> {
  const state = (await sim.control('/stream/state')) as { data: { connections: { endpoint: string; subscriptions: string[] }[] } };
  return state.data.connections
    .filter((c) => c.endpoint === 'market')
    .flatMap((c) => c.subscriptions)
    .filter((s) => s.startsWith('market|trade|'))
    .sort();
}

describe('running trade subscriptions at sim', () => {
  it("a code's last unsubscribe stops its trades, also when it was subscribed in a list with others", async () => {
    const socket = new MarketSocket(sim.baseUrl.replace(/^http/, 'ws') + '/market', () => identityService.generateMarketToken());
    const store = new RunningTradeStore(socket);
    const stop = socket.connect();
    try {
      await vi.waitFor(() => expect(socket.isOpen).toBe(true), { timeout: 10_000 });
      const seen = { BKNU: 0, ARSA: 0 };
      socket.onDataTrade('BKNU', () => (seen.BKNU += 1));
      socket.onDataTrade('ARSA', () => (seen.ARSA += 1));
      // One "sub" for both codes, then a second view on one of them.
      const both = store.subscribe(['ARSA', 'BKNU'], () => {});
      const bknu = store.subscribe(['BKNU'], () => {});
      await vi.waitFor(async () => expect(await tradeSubscriptions()).toEqual(['market|trade|ARSA', 'market|trade|BKNU']));

      // ARSA's last view leaves: sim stops its trades and keeps BKNU's.
      both();
      await vi.waitFor(async () => expect(await tradeSubscriptions()).toEqual(['market|trade|BKNU']));
      await sim.control('/market/step', { count: 120 });
      await vi.waitFor(() => expect(seen.BKNU).toBeGreaterThan(0), { timeout: 10_000 });
      const before = seen.BKNU;
      await sim.control('/market/step', { count: 120 });
      await vi.waitFor(() => expect(seen.BKNU).toBeGreaterThan(before), { timeout: 10_000 });
      expect(seen.ARSA).toBe(0);

      bknu();
      await vi.waitFor(async () => expect(await tradeSubscriptions()).toEqual([]));
    } finally {
      stop();
    }
  });
});
