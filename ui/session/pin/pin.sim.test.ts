import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startSim, DEMO_USER, type RunningSim } from '../../test-support/sim';
import { CIPHER_PASSPHRASE } from '../../shell/config';
import ModalHost from '../../shell/modal/ModalHost.svelte';
import { modalStack } from '../../shell/modal';
import { newMainWindowRequest } from '../../shell/router/windows';
import { setApiBaseUrl } from '../api/apiRequest';
import { encryptPassword } from '../crypto/encryptPassword';
import { identityService } from '../identity/identityService';
import { sessionStore } from '../sessionStore';
import { installTradeLoginPrompt } from './tradeLoginPrompt';
import { pressKey, stubAnimations, typeKeys } from './testDom';

let sim: RunningSim;

beforeAll(async () => {
  stubAnimations();
  sim = await startSim();
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
  sessionStorage.clear();
  localStorage.clear();
  window.history.replaceState(null, '', '/');
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function signIn(service = identityService) {
  const login = await service.login({
    username: DEMO_USER.username,
    password: encryptPassword(DEMO_USER.password, CIPHER_PASSPHRASE),
  });
  expect(login.success).toBe(true);
  return login.data!;
}

const message = () => document.querySelector('[data-pin-message]')?.textContent?.trim() ?? '';

/** A fresh copy of the window's modules, as a newly opened window at `url` would load them. */
async function newWindowAt(url: string) {
  sessionStorage.clear();
  window.history.replaceState(null, '', url);
  vi.resetModules();
  const api = await import('../api/apiRequest');
  api.setApiBaseUrl(sim.apiUrl);
  const fresh = await import('../sessionStore');
  const { identityService: freshIdentity } = await import('../identity/identityService');
  fresh.sessionStore.setAuth(await signIn(freshIdentity));
  return fresh.sessionStore;
}

describe('trading PIN against the sandbox broker', () => {
  it('a wrong PIN shows the broker\'s refusal; the right one unlocks trading and the trade-stream key', async () => {
    setApiBaseUrl(sim.apiUrl);
    sessionStore.setAuth(await signIn());
    const host = mount(ModalHost, { target: document.body });
    const uninstall = installTradeLoginPrompt();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const ready = sessionStore.tradeReady();
      flushSync();
      await vi.waitFor(() => { flushSync(); expect(document.body.textContent).toContain('Verifikasi PIN'); }, { timeout: 10_000 });
      typeKeys('000000');
      pressKey('Enter');
      await vi.waitFor(() => {
        flushSync();
        expect(message()).toBe('Invalid PIN');
      });

      // While the PIN is being verified the dialog stays: Escape cannot drop the session on its way.
      await sim.control('/delay', { ms: 1500, path: '/identity/trade/login', method: 'POST' });
      typeKeys(DEMO_USER.pin);
      pressKey('Enter');
      window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Escape' }));
      flushSync();
      expect(document.body.textContent).toContain('Verifikasi PIN');
      await vi.waitFor(() => {
        flushSync();
        expect(message()).toBe('Verifikasi PIN sukses');
      }, { timeout: 10_000 });
      await sim.control('/delay', { ms: 0, path: '/identity/trade/login', method: 'POST' });
      await vi.advanceTimersByTimeAsync(300);
      await expect(ready).resolves.toBe(true);

      const trade = get(sessionStore.trade);
      expect(trade?.access).toBeTruthy();
      expect(sessionStorage.getItem('app-tjid')).toBeTruthy();
      const key = await identityService.generateTradeToken(trade!.access);
      expect(key.success).toBe(true);
      expect(key.data).toBeTruthy();
    } finally {
      uninstall();
      modalStack.clear();
      flushSync();
      await unmount(host);
      await sessionStore.logoutTrade();
    }
  });

  it('a window opened with the handed-over token needs no PIN; one opened after a restart does', async () => {
    setApiBaseUrl(sim.apiUrl);
    sessionStore.setAuth(await signIn());
    const unlocked = await identityService.loginTrade({ pin: DEMO_USER.pin });
    expect(unlocked.success).toBe(true);
    const handedOver = unlocked.data!.token.refreshToken;

    const opened = await newWindowAt(newMainWindowRequest(handedOver, 1).url);
    const askedThere = vi.fn(async () => false);
    opened.setTradeLoginPrompt(askedThere);
    await opened.refreshTrade();
    expect(opened.currentTrade()?.token).toBeTruthy();
    await expect(opened.tradeReady()).resolves.toBe(true);
    expect(askedThere).not.toHaveBeenCalled();
    expect(sessionStorage.getItem('app-tjid')).toBe(handedOver);

    const restarted = await newWindowAt('/');
    const asked = vi.fn(async () => false);
    restarted.setTradeLoginPrompt(asked);
    await restarted.refreshTrade();
    expect(restarted.currentTrade()).toBeNull();
    await expect(restarted.tradeReady()).resolves.toBe(false);
    expect(asked).toHaveBeenCalledTimes(1);
  });
});
