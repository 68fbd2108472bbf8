import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { setApiBaseUrl } from '../../session/api/apiRequest';
import { identityService } from '../../session/identity/identityService';
import { setAccessToken } from '../../session/session/state';
import { DEMO_USER, startSim, type RunningSim } from '../../test-support/sim';
import { loginDemoUser } from '../../test-support/tradingSim';
import { WatchlistService } from './watchlistService';
import { WatchlistListStore } from './watchlistStores';

let sim: RunningSim;

beforeAll(async () => {
  sim = await startSim();
  setApiBaseUrl(sim.apiUrl);
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
  const login = await loginDemoUser();
  setAccessToken(login.data!.token.accessToken);
});

const codes = (w: { items?: { code: string }[] } | undefined) => w?.items?.map((c) => c.code);

describe('watchlists through the back end', () => {
  it('creates, fills, sorts, renames and deletes a list; every change sends the whole list', async () => {
    const created = await WatchlistService.create({ name: 'Banks', items: [], sortBy: '' });
    expect(created.success, created.message).toBe(true);
    const id = created.data!.id;
    expect(created.data).toMatchObject({ name: 'Banks', items: [] });

    const filled = await WatchlistService.update(id, { items: ['BNKS', 'BKNU', 'BRTA'], name: 'Banks', sortBy: '' });
    expect(codes(filled.data)).toEqual(['BNKS', 'BKNU', 'BRTA']);
    expect(filled.data!.items![0]).toMatchObject({ code: 'BNKS', name: expect.any(String), price: expect.objectContaining({ current: expect.any(Number) }) });

    const sorted = await WatchlistService.update(id, { items: ['BNKS', 'BRTA'], name: 'Banks', sortBy: 'alphabet_desc' });
    expect(codes(sorted.data)).toEqual(['BRTA', 'BNKS']);
    expect(sorted.data!.sortBy).toBe('alphabet_desc');

    const renamed = await WatchlistService.rename(id, 'Bank Besar');
    expect(renamed.data).toMatchObject({ id, name: 'Bank Besar' });
    expect(codes((await WatchlistService.getFavoriteById(id)).data)).toEqual(['BRTA', 'BNKS']);

    const store = new WatchlistListStore();
    await new Promise<void>((resolve) => store.subscribe((loading) => !loading && resolve()));
    expect(store.data!.map((w) => w.name)).toEqual(['Favorit', 'Perbankan', 'Bank Besar']);

    expect((await WatchlistService.delete(id)).success).toBe(true);
    const gone = await WatchlistService.getFavoriteById(id);
    expect(gone).toMatchObject({ success: false, code: 404 });
  });

  it('reads the portfolio list with the trading token, and sends nothing without one', async () => {
    const without = await WatchlistService.getFavoriteById('portfolio', '');
    expect(without).toMatchObject({ success: false, code: 401 });
    const trade = await identityService.loginTrade({ pin: DEMO_USER.pin });
    expect(trade.success).toBe(true);
    const token = trade.data!.token.accessToken;
    const portfolio = await WatchlistService.getFavoriteById('portfolio', token);
    expect(portfolio.data).toMatchObject({ id: 'portfolio', name: 'Portfolio', porto: true });
    expect(portfolio.data!.items!.length).toBeGreaterThan(0);
    const sorted = await WatchlistService.update('portfolio', { items: [], name: 'Portfolio', sortBy: 'alphabet_asc' }, token);
    const held = codes(sorted.data)!;
    expect(held).toEqual([...held].sort());
  });
});
