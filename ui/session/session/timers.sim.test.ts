import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { startSim, DEMO_USER, type RunningSim } from '../../test-support/sim';

let sim: RunningSim;

beforeAll(async () => {
  sim = await startSim();
  await import('../sessionStore');
}, 60_000);

afterAll(async () => {
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
  localStorage.clear();
  sessionStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function signedIn() {
  vi.resetModules();
  const store = await import('../sessionStore');
  const api = await import('../api/apiRequest');
  const { identityService } = await import('../identity/identityService');
  const { encryptPassword } = await import('../crypto/encryptPassword');
  const { CIPHER_PASSPHRASE } = await import('../../shell/config');
  const { page } = await import('../api/page');
  vi.spyOn(page, 'reload').mockImplementation(() => {});
  api.setApiBaseUrl(sim.apiUrl);
  const login = await identityService.login({
    username: DEMO_USER.username,
    password: encryptPassword(DEMO_USER.password, CIPHER_PASSPHRASE),
  });
  expect(login.success).toBe(true);
  return { ...store, identityService, login: login.data! };
}

// The page's timers are fake; the broker's clock is moved through its control surface, so no test waits.
describe('token timers against the broker', () => {
  it('the access timer exchanges the stored refresh token and keeps it, since the answer carries none', async () => {
    await sim.control('/token-lifetimes', { access: 300 });
    const s = await signedIn();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    s.sessionStore.setAuth(s.login);
    const stored = sessionStorage.getItem('app-jid');
    expect(stored).toBe(s.login.token.refreshToken);
    const firstAccess = get(s.sessionStore.accessToken);
    const refresh = vi.spyOn(s.identityService, 'refresh');

    await sim.control('/clock', { advance: 180 });
    await vi.advanceTimersByTimeAsync(180_000);
    await vi.waitFor(() => expect(get(s.sessionStore.accessToken)).not.toBe(firstAccess));
    expect(refresh).toHaveBeenCalledWith({ refreshToken: stored });
    expect(sessionStorage.getItem('app-jid')).toBe(stored);
    expect(get(s.sessionStore.expired)).toBe(false);
  });

  it('an access refresh the broker refuses marks the session expired', async () => {
    const s = await signedIn();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    s.sessionStore.setAuth(s.login);
    sessionStorage.setItem('app-jid', 'not-a-token');
    await vi.advanceTimersByTimeAsync((s.login.token.accessExpired - 120) * 1000);
    await vi.waitFor(() => expect(get(s.sessionStore.expired)).toBe(true));
  });

  it('a trading refresh token the broker no longer knows ends trading quietly', async () => {
    const s = await signedIn();
    s.sessionStore.setAuth(s.login);
    const trade = await s.identityService.loginTrade({ pin: DEMO_USER.pin });
    expect(trade.success).toBe(true);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    s.sessionStore.setTrade(trade.data!);
    expect(get(s.sessionStore.trade)).toEqual({ access: trade.data!.token.accessToken });
    sessionStorage.setItem('app-tjid', 'unknown-trading-token');
    await vi.advanceTimersByTimeAsync((trade.data!.token.accessExpired - 120) * 1000);
    await vi.waitFor(() => expect(get(s.sessionStore.trade)).toBeNull());
    expect(sessionStorage.getItem('app-tjid')).toBeNull();
    expect(get(s.sessionStore.expired)).toBe(false);
  });
});
