import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startSim, DEMO_USER, type RunningSim } from '../../test-support/sim';

let sim: RunningSim;

beforeAll(async () => {
  sim = await startSim();
  await import('./apiRequest');
}, 60_000);

afterAll(async () => {
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
  sessionStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** The window's modules as a fresh load of the page finds them (session storage survives, as in a reload). */
async function loadPage() {
  vi.resetModules();
  const api = await import('./apiRequest');
  const { identityService } = await import('../identity/identityService');
  const { page } = await import('./page');
  const { CIPHER_PASSPHRASE } = await import('../../shell/config');
  const { encryptPassword } = await import('../crypto/encryptPassword');
  api.setApiBaseUrl(sim.apiUrl);
  const reload = vi.spyOn(page, 'reload').mockImplementation(() => {});
  // The start-up restore, answered 503 by the broker.
  const restore = async () => {
    await sim.control('/force', { path: '/identity/refresh', status: 503 });
    const res = await identityService.refresh({ refreshToken: 'stored-refresh' });
    expect(res).toMatchObject({ success: false, code: 503 });
  };
  const signIn = async () => {
    const res = await identityService.login({
      username: DEMO_USER.username,
      password: encryptPassword(DEMO_USER.password, CIPHER_PASSPHRASE),
    });
    expect(res.success).toBe(true);
  };
  return { ...api, reload, restore, signIn };
}

/** Loads the page, lets its restore meet a 503 and answers how long the reload waited. */
async function reloadDelayOfNextLoad(): Promise<number> {
  const p = await loadPage();
  await p.restore();
  let waited = 0;
  while (p.reload.mock.calls.length === 0) {
    if (waited > 120_000) throw new Error('no reload within 120 s');
    await vi.advanceTimersByTimeAsync(1000);
    waited += 1000;
  }
  expect(p.reload).toHaveBeenCalledTimes(1);
  return waited;
}

describe('reloads for a 503 answer', () => {
  it('the first reloads at once; reloads in a row wait 5 s, doubling to 60 s', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const delays: number[] = [];
    for (let load = 0; load < 7; load++) delays.push(await reloadDelayOfNextLoad());
    expect(delays).toEqual([0, 5000, 10000, 20000, 40000, 60000, 60000]);
    expect(sessionStorage.getItem('app-503-reloads')).toBe('7');
  }, 60_000);

  it('waits exactly its pause: not a moment before', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    sessionStorage.setItem('app-503-reloads', '2');
    const p = await loadPage();
    await p.restore();
    await vi.advanceTimersByTimeAsync(9999);
    expect(p.reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(p.reload).toHaveBeenCalledTimes(1);
    expect(sessionStorage.getItem('app-503-reloads')).toBe('3');
  });

  it('a good answer resets the count, so the next 503 reloads at once', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    sessionStorage.setItem('app-503-reloads', '4');
    const p = await loadPage();
    await p.signIn();
    expect(sessionStorage.getItem('app-503-reloads')).toBeNull();
    await p.restore();
    expect(p.reload).toHaveBeenCalledTimes(1);
    expect(sessionStorage.getItem('app-503-reloads')).toBe('1');
  });

  it('several 503 answers of one page make one reload', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const p = await loadPage();
    await sim.control('/storm', { status: 503, count: 3 });
    await Promise.all([1, 2, 3].map(() => p.apiRequest({ url: '/identity/user-detail' })));
    await vi.advanceTimersByTimeAsync(120_000);
    expect(p.reload).toHaveBeenCalledTimes(1);
    expect(sessionStorage.getItem('app-503-reloads')).toBe('1');
  });

  it.each(['-3', 'lots', '1e9', ''])('a stored count of %j reads as none', async (stored) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    sessionStorage.setItem('app-503-reloads', stored);
    const p = await loadPage();
    await p.restore();
    expect(p.reload).toHaveBeenCalledTimes(1);
  });
});
