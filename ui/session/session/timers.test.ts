import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import type { AuthResult, TradeAuthResult, User } from '../identity/types';
import type { ApiResult } from '../api/apiRequest';


const user = (name: string): User => ({
  role: 1,
  privilege: [],
  accountNumber: 'ACC1',
  name,
  username: name,
  email: `${name}@example.invalid`,
  profilePic: '',
  buyFee: 0.0015,
  sellFee: 0.0025,
  syariah: false,
});

const auth = (accessExpired: number, refreshToken: string, who = 'first'): AuthResult => ({
  user: user(who),
  workingDayInfo: { today: true, prev: '2026-06-25' },
  token: { accessToken: `access-${who}-${accessExpired}`, accessExpired, refreshToken, refreshExpired: 86400 },
});

const tradeAuth = (accessExpired: number, refreshToken: string, refreshExpired: number): TradeAuthResult => ({
  token: { accessToken: `trade-${accessExpired}-${refreshToken}`, accessExpired, refreshToken, refreshExpired },
});

const ok = <T>(data: T): ApiResult<T> => ({ data, message: 'Success', success: true, code: 200 });
const failed = (code: number): ApiResult<never> => ({ message: 'failed', success: false, code });

async function load() {
  vi.resetModules();
  const store = await import('../sessionStore');
  const identity = await import('../identity/identityService');
  const modal = await import('../../shell/modal/modalStack');
  const page = await import('../api/page');
  const { router } = await import('../../shell/router');
  const reload = vi.spyOn(page.page, 'reload').mockImplementation(() => {});
  const refresh = vi.spyOn(identity.identityService, 'refresh');
  const refreshTrade = vi.spyOn(identity.identityService, 'refreshTrade');
  const expiredOpen = () => modal.modalStack.isOpen(store.SESSION_EXPIRED_MODAL_ID);
  return { ...store, identity: identity.identityService, modal, router, reload, refresh, refreshTrade, expiredOpen };
}

// The first import transforms the whole module graph; do it once, outside any test's time.
beforeAll(async () => {
  await import('../sessionStore');
}, 60_000);

// Every back-end call here is stubbed; one that slips through would reach whatever listens on the
// built-in address, so the page's fetch refuses and the test fails.
let network: ReturnType<typeof vi.fn>;

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  window.history.replaceState({}, '', '/');
  vi.useFakeTimers();
  network = vi.fn(() => Promise.reject(new Error('no network in unit tests')));
  vi.stubGlobal('fetch', network);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  expect(network).not.toHaveBeenCalled();
});

describe('access timer', () => {
  it.each([
    [300, 180_000],
    [121, 1_000],
    [120, 0],
    [100, 0],
  ])('a lifetime of %i s refreshes after %i ms', async (lifetime, at) => {
    const s = await load();
    s.refresh.mockResolvedValue(ok(auth(3600, '')));
    localStorage.setItem('rememberMe', 'true');
    s.sessionStore.setAuth(auth(lifetime, 'rt-1'));
    if (at > 0) {
      await vi.advanceTimersByTimeAsync(at - 1);
      expect(s.refresh).not.toHaveBeenCalled();
    }
    await vi.advanceTimersByTimeAsync(1);
    expect(s.refresh).toHaveBeenCalledTimes(1);
  });

  it('re-arms from the refresh answer, keeps the first user and the stored token when the answer has none', async () => {
    const s = await load();
    s.refresh.mockResolvedValueOnce(ok(auth(300, '', 'second')));
    s.sessionStore.setAuth(auth(300, 'rt-1'));
    expect(sessionStorage.getItem('app-jid')).toBe('rt-1');

    await vi.advanceTimersByTimeAsync(180_000);
    expect(s.refresh).toHaveBeenCalledWith({ refreshToken: 'rt-1' });
    expect(get(s.sessionStore.accessToken)).toBe('access-second-300');
    expect(s.sessionStore.currentSession()?.user.name).toBe('first');
    expect(sessionStorage.getItem('app-jid')).toBe('rt-1');

    s.refresh.mockResolvedValueOnce(ok(auth(300, 'rt-2', 'third')));
    await vi.advanceTimersByTimeAsync(180_000);
    expect(s.refresh).toHaveBeenCalledTimes(2);
    expect(sessionStorage.getItem('app-jid')).toBe('rt-2');
  });

  it('a later setAuth replaces the pending timer instead of adding one', async () => {
    const s = await load();
    s.refresh.mockResolvedValue(ok(auth(3600, '')));
    s.sessionStore.setAuth(auth(300, 'rt-1'));
    s.sessionStore.setAuth(auth(600, ''));
    await vi.advanceTimersByTimeAsync(180_000);
    expect(s.refresh).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(300_000);
    expect(s.refresh).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['no stored refresh token', null],
    ['a failed refresh (400)', failed(400)],
    ['a failed refresh (500)', failed(500)],
    ['no answer (501)', failed(501)],
  ])('marks the session expired on %s', async (_label, answer) => {
    const s = await load();
    if (answer) s.refresh.mockResolvedValue(answer);
    s.sessionStore.setAuth(auth(300, answer ? 'rt-1' : ''));
    await vi.advanceTimersByTimeAsync(180_000);
    expect(s.refresh).toHaveBeenCalledTimes(answer ? 1 : 0);
    expect(get(s.sessionStore.expired)).toBe(true);
    expect(s.expiredOpen()).toBe(true);
  });

  it('a lifetime beyond the page timer maximum does not fire early', async () => {
    const s = await load();
    s.refresh.mockResolvedValue(ok(auth(10 ** 9, '')));
    const lifetime = 30 * 24 * 3600; // 30 days: 2.6e9 ms, above 2^31 - 1
    s.sessionStore.setAuth(auth(lifetime, 'rt-1'));
    await vi.advanceTimersByTimeAsync(2 ** 31 - 1);
    await vi.advanceTimersByTimeAsync((lifetime - 120) * 1000 - 2 ** 31);
    expect(s.refresh).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(s.refresh).toHaveBeenCalledTimes(1);
  });
});

describe('trading timers', () => {
  it('refreshes 120 s before the trading token expires, with the window\'s trading refresh token', async () => {
    const s = await load();
    s.refreshTrade.mockResolvedValue(ok(tradeAuth(300, '', 3600)));
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 3600));
    expect(sessionStorage.getItem('app-tjid')).toBe('trt-1');
    expect(get(s.sessionStore.trade)).toEqual({ access: 'trade-300-trt-1' });
    await vi.advanceTimersByTimeAsync(179_999);
    expect(s.refreshTrade).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(s.refreshTrade).toHaveBeenCalledWith({ refreshToken: 'trt-1' });
    expect(get(s.sessionStore.trade)).toEqual({ access: 'trade-300-' });
  });

  it.each([400, 404])('a %i refresh answer ends trading quietly and forgets the token', async (code) => {
    const s = await load();
    s.refreshTrade.mockResolvedValue(failed(code));
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 3600));
    await vi.advanceTimersByTimeAsync(180_000);
    expect(get(s.sessionStore.trade)).toBeNull();
    expect(sessionStorage.getItem('app-tjid')).toBeNull();
    expect(get(s.sessionStore.expired)).toBe(false);
    // Nothing is left to end: the hard end does not reload the page later.
    await vi.advanceTimersByTimeAsync(3600_000);
    expect(s.reload).not.toHaveBeenCalled();
  });

  it.each([401, 500, 501, 503])('a %i refresh answer marks the whole session expired', async (code) => {
    const s = await load();
    s.refreshTrade.mockResolvedValue(failed(code));
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 3600));
    await vi.advanceTimersByTimeAsync(180_000);
    expect(get(s.sessionStore.expired)).toBe(true);
    expect(s.expiredOpen()).toBe(true);
  });

  it('without a stored trading refresh token the timer only drops the trading session', async () => {
    const s = await load();
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 3600));
    sessionStorage.removeItem('app-tjid');
    await vi.advanceTimersByTimeAsync(180_000);
    expect(s.refreshTrade).not.toHaveBeenCalled();
    expect(get(s.sessionStore.trade)).toBeNull();
    expect(get(s.sessionStore.expired)).toBe(false);
  });

  it('ends trading and reloads at the refresh lifetime minus 0.5 s', async () => {
    const s = await load();
    s.refreshTrade.mockImplementation(async () => ok(tradeAuth(300, '', 9999)));
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 1000));
    await vi.advanceTimersByTimeAsync(999_499);
    expect(s.reload).not.toHaveBeenCalled();
    expect(get(s.sessionStore.trade)).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(get(s.sessionStore.trade)).toBeNull();
    expect(sessionStorage.getItem('app-tjid')).toBeNull();
    expect(s.reload).toHaveBeenCalledTimes(1);
  });

  it('a trading refresh with an empty refresh token keeps the hard end; a new one moves it', async () => {
    const s = await load();
    // The trading timer fires on the way to the hard end; its answer carries no new refresh token.
    s.refreshTrade.mockImplementation(async () => ok(tradeAuth(300, '', 9999)));
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 1000));
    await vi.advanceTimersByTimeAsync(100_000);
    s.sessionStore.setTrade(tradeAuth(300, '', 5000)); // hard end stays at 999.5 s
    await vi.advanceTimersByTimeAsync(899_500);
    expect(s.reload).toHaveBeenCalledTimes(1);

    const t = await load();
    t.refreshTrade.mockImplementation(async () => ok(tradeAuth(300, '', 9999)));
    t.sessionStore.setTrade(tradeAuth(300, 'trt-1', 1000));
    await vi.advanceTimersByTimeAsync(100_000);
    t.sessionStore.setTrade(tradeAuth(300, 'trt-2', 2000)); // hard end moves to 100 s + 1999.5 s
    await vi.advanceTimersByTimeAsync(1_999_499);
    expect(t.reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(t.reload).toHaveBeenCalledTimes(1);
  });
});

describe('logoutTrade', () => {
  it('ends the trading session and every trading timer', async () => {
    const s = await load();
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 1000));
    await expect(s.sessionStore.logoutTrade()).resolves.toBe('');
    expect(get(s.sessionStore.trade)).toBeNull();
    expect(sessionStorage.getItem('app-tjid')).toBeNull();
    await vi.advanceTimersByTimeAsync(2000_000);
    expect(s.refreshTrade).not.toHaveBeenCalled();
    expect(s.reload).not.toHaveBeenCalled();
  });

  it('ends an in-memory trading session even when its stored token is gone', async () => {
    const s = await load();
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 1000));
    sessionStorage.removeItem('app-tjid');
    await expect(s.sessionStore.logoutTrade()).resolves.toBe('');
    expect(get(s.sessionStore.trade)).toBeNull();
    await vi.advanceTimersByTimeAsync(2000_000);
    expect(s.reload).not.toHaveBeenCalled();
  });

  it('answers "No trade session" when there was none', async () => {
    const s = await load();
    await expect(s.sessionStore.logoutTrade()).resolves.toBe('No trade session');
  });
});

describe('refreshTrade at start', () => {
  it('adopts the token handed over in the "trade" query, with tradeLoading while it runs', async () => {
    window.history.replaceState({}, '', '/?trade=handed%2Bover');
    const s = await load();
    let loadingDuring: boolean | null = null;
    s.refreshTrade.mockImplementation(async () => {
      loadingDuring = get(s.sessionStore.tradeLoading);
      return ok(tradeAuth(300, '', 3600));
    });
    await s.sessionStore.refreshTrade();
    expect(s.refreshTrade).toHaveBeenCalledWith({ refreshToken: 'handed+over' });
    expect(loadingDuring).toBe(true);
    expect(get(s.sessionStore.tradeLoading)).toBe(false);
    expect(sessionStorage.getItem('app-tjid')).toBe('handed+over');
    expect(get(s.sessionStore.trade)).not.toBeNull();
  });

  it.each([
    ['a trading sign-out', async (s: Awaited<ReturnType<typeof load>>) => void (await s.sessionStore.logoutTrade())],
    ['the hard end', async () => void (await vi.advanceTimersByTimeAsync(3600_000))],
  ])('the handed-over token leaves the address at load, so a reload after %s asks for the PIN', async (_label, signOut) => {
    window.history.replaceState({}, '', '/?trade=handed&to=%2Fbonds');
    const s = await load();
    expect(window.location.search).toBe('?to=%2Fbonds');
    expect(s.router.search.has('trade')).toBe(false);
    expect(sessionStorage.getItem('app-tjid')).toBe('handed');
    s.refreshTrade.mockResolvedValue(ok(tradeAuth(3600, '', 3600)));
    await s.sessionStore.refreshTrade();
    expect(s.refreshTrade).toHaveBeenCalledWith({ refreshToken: 'handed' });
    expect(get(s.sessionStore.trade)).not.toBeNull();
    // A reload keeps it: the token lives in the window's session storage now.
    const reloaded = await load();
    reloaded.refreshTrade.mockResolvedValue(ok(tradeAuth(3600, '', 3600)));
    await reloaded.sessionStore.refreshTrade();
    expect(get(reloaded.sessionStore.trade)).not.toBeNull();

    await signOut(reloaded);
    expect(sessionStorage.getItem('app-tjid')).toBeNull();
    const again = await load();
    const prompt = vi.fn(async () => false);
    again.sessionStore.setTradeLoginPrompt(prompt);
    await again.sessionStore.refreshTrade();
    expect(again.refreshTrade).not.toHaveBeenCalled();
    await expect(again.sessionStore.tradeReady()).resolves.toBe(false);
    expect(prompt).toHaveBeenCalledTimes(1);
  });

  it('removes the token quietly when the exchange fails', async () => {
    sessionStorage.setItem('app-tjid', 'stale');
    const s = await load();
    s.refreshTrade.mockResolvedValue(failed(500));
    await s.sessionStore.refreshTrade();
    expect(sessionStorage.getItem('app-tjid')).toBeNull();
    expect(get(s.sessionStore.expired)).toBe(false);
    expect(s.reload).not.toHaveBeenCalled();
  });

  it('does nothing without a token or with a trading session already held', async () => {
    const s = await load();
    await s.sessionStore.refreshTrade();
    s.sessionStore.setTrade(tradeAuth(300, 'trt-1', 3600));
    await s.sessionStore.refreshTrade();
    expect(s.refreshTrade).not.toHaveBeenCalled();
  });
});
