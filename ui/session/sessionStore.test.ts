import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { installHostStandIn, type HostStandIn } from '../test-support/hostStandIn';
import { stubAnimations } from '../test-support/stubAnimations';
import type { AuthResult, User } from './identity/types';

let host: HostStandIn | null = null;

stubAnimations();

beforeAll(async () => {
  await import('./sessionStore');
}, 60_000);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  window.history.replaceState({}, '', '/');
  document.body.innerHTML = '';
});

afterEach(() => {
  host?.uninstall();
  host = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function load(options: { inHost?: boolean } = {}) {
  if (options.inHost) host = installHostStandIn({ windowLabel: 'main' });
  vi.resetModules();
  const store = await import('./sessionStore');
  const { identityService } = await import('./identity/identityService');
  const modal = await import('../shell/modal/modalStack');
  const gate = await import('../shell/controls/sessionGate');
  const busy = await import('../shell/busy');
  const { router } = await import('../shell/router');
  const { page } = await import('./api/page');
  const reload = vi.spyOn(page, 'reload').mockImplementation(() => {});
  return { ...store, identityService, modal, gate, busy, router, reload };
}

const user = (role: number, privilege: string[] = []): User => ({
  role: role as User['role'],
  privilege,
  accountNumber: '1000231',
  name: 'Budi',
  username: 'budi',
  email: 'budi@example.invalid',
  profilePic: '',
  buyFee: 0.0015,
  sellFee: 0.0025,
  syariah: false,
});

const auth = (u: User, refreshToken = 'rt-1'): AuthResult => ({
  user: u,
  workingDayInfo: { today: true, prev: '2026-06-25' },
  token: { accessToken: 'at-1', accessExpired: 3600, refreshToken, refreshExpired: 86400 },
});

describe('refresh token storage', () => {
  it.each([
    ['browser, remember-me off', false, false, 'session'],
    ['browser, remember-me on', false, true, 'local'],
    ['host, remember-me off', true, false, 'local'],
    ['host, remember-me on', true, true, 'local'],
  ])('%s keeps "app-jid" in %s storage', async (_label, inHost, remember, where) => {
    const s = await load({ inHost });
    s.sessionStore.rememberMe.set(remember);
    expect(localStorage.getItem('rememberMe')).toBe(String(remember));
    s.sessionStore.setAuth(auth(user(1)));
    const [used, other] = where === 'local' ? [localStorage, sessionStorage] : [sessionStorage, localStorage];
    expect(used.getItem('app-jid')).toBe('rt-1');
    expect(other.getItem('app-jid')).toBeNull();
    expect(s.sessionStore.getRefreshToken()).toBe('rt-1');
    s.sessionStore.setRemoveRefreshToken();
    expect(used.getItem('app-jid')).toBeNull();
  });

  it('chooses the storage anew at every use', async () => {
    const s = await load();
    s.sessionStore.setRefreshToken('in-tab');
    s.sessionStore.rememberMe.set(true);
    expect(s.sessionStore.getRefreshToken()).toBeNull();
    s.sessionStore.setRefreshToken('kept');
    s.sessionStore.rememberMe.set(false);
    expect(s.sessionStore.getRefreshToken()).toBe('in-tab');
  });
});

describe('session and roles', () => {
  it.each([
    [1, [], { isInternal: false, isFastTrade: false, isFastTradeVip: false, isResearcher: false }],
    [2, [], { isInternal: false, isFastTrade: true, isFastTradeVip: false, isResearcher: false }],
    [3, [], { isInternal: false, isFastTrade: true, isFastTradeVip: true, isResearcher: false }],
    [4, [], { isInternal: true, isFastTrade: false, isFastTradeVip: false, isResearcher: false }],
    [1, ['research'], { isInternal: false, isFastTrade: false, isFastTradeVip: false, isResearcher: true }],
  ])('role %i with %j', async (role, privilege, expected) => {
    const s = await load();
    s.sessionStore.setAuth(auth(user(role, privilege)));
    expect({
      isInternal: get(s.sessionStore.isInternal),
      isFastTrade: get(s.sessionStore.isFastTrade),
      isFastTradeVip: get(s.sessionStore.isFastTradeVip),
      isResearcher: get(s.sessionStore.isResearcher),
    }).toEqual(expected);
    expect(get(s.gate.userPrivileges)).toEqual(privilege);
  });

  it('the kit\'s gates follow the trading session and ask the PIN prompt through tradeReady', async () => {
    const s = await load();
    expect(await s.sessionStore.tradeReady()).toBe(false);
    const prompt = vi.fn(async () => {
      s.sessionStore.setTrade({ token: { accessToken: 'tt', accessExpired: 3600, refreshToken: 'trt', refreshExpired: 7200 } });
      return true;
    });
    s.sessionStore.setTradeLoginPrompt(prompt);
    expect(get(s.gate.hasTradingSession)).toBe(false);
    s.gate.requestTradeLogin();
    await vi.waitFor(() => expect(prompt).toHaveBeenCalledTimes(1));
    expect(get(s.gate.hasTradingSession)).toBe(true);
    expect(await s.sessionStore.tradeReady()).toBe(true);
    expect(prompt).toHaveBeenCalledTimes(1);
  });
});

describe('Session Expired dialog', () => {
  async function withHost() {
    const s = await load();
    // The same Svelte runtime as the freshly loaded components.
    const { flushSync, mount, unmount } = await import('svelte');
    const { default: ModalHost } = await import('../shell/modal/ModalHost.svelte');
    const target = document.createElement('div');
    document.body.appendChild(target);
    const app = mount(ModalHost, { target });
    return { s, target, flushSync, done: () => unmount(app) };
  }

  it('opens once, shows its texts and reloads from its button', async () => {
    const { s, target, flushSync, done } = await withHost();
    s.markSessionExpired();
    s.markSessionExpired();
    flushSync();
    expect(get(s.sessionStore.expired)).toBe(true);
    expect(target.querySelectorAll('[data-modal-layer="999888"]')).toHaveLength(1);
    // The dialog's code arrives on demand.
    await vi.waitFor(() => { flushSync(); expect(target.textContent).toContain('Session Expired'); }, { timeout: 10_000 });
    expect(target.textContent).toContain('Your session has expired. No worry, simply login gain.');
    const button = [...target.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Login')!;
    button.click();
    expect(s.reload).toHaveBeenCalledTimes(1);
    done();
  });

  it('reloads when it is closed any other way (Escape)', async () => {
    const { s, target, flushSync, done } = await withHost();
    s.markSessionExpired();
    flushSync();
    window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Escape' }));
    flushSync();
    expect(target.querySelector('[data-modal-layer="999888"]')).toBeNull();
    expect(s.reload).toHaveBeenCalledTimes(1);
    done();
  });

  it('keeps the tokens', async () => {
    const s = await load();
    s.sessionStore.setAuth(auth(user(1)));
    s.markSessionExpired();
    expect(s.sessionStore.getRefreshToken()).toBe('rt-1');
    expect(get(s.sessionStore.accessToken)).toBe('at-1');
  });
});

describe('signOut', () => {
  it('in a browser: logout without waiting, busy for 500 ms, tokens and remember-me gone, reload', async () => {
    vi.useFakeTimers();
    const s = await load();
    s.sessionStore.rememberMe.set(true);
    s.sessionStore.setAuth(auth(user(1), 'rt-browser'));
    sessionStorage.setItem('app-tjid', 'trt');
    const logout = vi.spyOn(s.identityService, 'logout').mockReturnValue(new Promise(() => {}));
    const busy: boolean[] = [];
    s.busy.busy.subscribe((b) => busy.push(b));
    const done = s.signOut();
    await vi.advanceTimersByTimeAsync(0);
    expect(logout).toHaveBeenCalledWith({ refreshToken: 'rt-browser' });
    expect(busy.at(-1)).toBe(true);
    await vi.advanceTimersByTimeAsync(499);
    expect(s.reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(busy.at(-1)).toBe(false);
    expect(localStorage.getItem('app-jid')).toBeNull();
    expect(sessionStorage.getItem('app-tjid')).toBeNull();
    expect(localStorage.getItem('rememberMe')).toBe('false');
    expect(s.reload).toHaveBeenCalledTimes(1);
  });

  it('sends the pending saves first and ends the session once they have answered', async () => {
    vi.useFakeTimers();
    const s = await load();
    const { registerPendingWork } = await import('../shell/lifecycle');
    let answer: () => void = () => {};
    const remove = registerPendingWork(() => new Promise<void>((resolve) => (answer = resolve)));
    const logout = vi.spyOn(s.identityService, 'logout').mockResolvedValue({ success: true, code: 200 });
    const done = s.signOut();
    await vi.advanceTimersByTimeAsync(100);
    expect(logout).not.toHaveBeenCalled();
    answer();
    await vi.advanceTimersByTimeAsync(0);
    expect(logout).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(500);
    await done;
    remove();
  });

  it('sends an empty refresh token when none is stored', async () => {
    vi.useFakeTimers();
    const s = await load();
    const logout = vi.spyOn(s.identityService, 'logout').mockResolvedValue({ success: true, code: 200 });
    const done = s.signOut();
    await vi.advanceTimersByTimeAsync(500);
    await done;
    expect(logout).toHaveBeenCalledWith({ refreshToken: '' });
  });

  it('in the host: the other windows send their saves and close first, then the sign-in window opens and this one closes', async () => {
    vi.useFakeTimers();
    const s = await load({ inHost: true });
    host!.windows = ['main', 'main-1700000000000'];
    s.sessionStore.setAuth(auth(user(1), 'rt-host'));
    const logout = vi.spyOn(s.identityService, 'logout').mockResolvedValue({ success: true, code: 200 });
    const goto = vi.spyOn(s.router, 'goto');
    const done = s.signOut();
    await vi.advanceTimersByTimeAsync(0);
    const asked = host!.calls.findIndex((c) => c.cmd === 'plugin:event|emit_to');
    expect(host!.calls[asked]!.args).toMatchObject({ target: { label: 'main-1700000000000' }, event: 'app://send-pending-and-close' });
    expect(logout).toHaveBeenCalledTimes(1);
    expect(host!.windows).toEqual(['main']);
    await vi.advanceTimersByTimeAsync(600);
    await done;
    expect(goto).toHaveBeenCalledWith('/login');
    const created = host!.calls.findIndex((c) => c.cmd === 'plugin:webview|create_webview_window');
    expect((host!.calls[created]!.args as { options: { label: string } }).options.label).toBe('auth');
    const closed = host!.calls.filter((c) => c.cmd === 'plugin:window|close');
    expect(new Set(closed.map((c) => (c.args as { label: string }).label))).toEqual(new Set(['main']));
    expect(host!.calls.indexOf(closed[0]!)).toBeGreaterThan(created);
    expect(localStorage.getItem('app-jid')).toBeNull();
    expect(s.reload).not.toHaveBeenCalled();
  });

  it.each([
    ['another window could not save', 'not saved', 0],
    ['another window did not answer', 'silent', 3000],
  ] as const)('in the host: when %s, the session stays and the user is told', async (_case, answer, wait) => {
    vi.useFakeTimers();
    const s = await load({ inHost: true });
    host!.windows = ['main', 'main-2'];
    host!.otherPages['main-2'] = answer;
    s.sessionStore.setAuth(auth(user(1), 'rt-host'));
    const logout = vi.spyOn(s.identityService, 'logout').mockResolvedValue({ success: true, code: 200 });
    const { toastStore } = await import('../shell/toast/toastStore');
    const told = vi.spyOn(toastStore, 'error');
    const busy: boolean[] = [];
    s.busy.busy.subscribe((b) => busy.push(b));
    const done = s.signOut(() => Promise.resolve(false));
    await vi.advanceTimersByTimeAsync(wait);
    await done;
    expect(told).toHaveBeenCalledWith(s.SIGN_OUT_KEPT);
    expect(logout).not.toHaveBeenCalled();
    expect(busy.at(-1)).toBe(false);
    expect(localStorage.getItem('app-jid')).toBe('rt-host');
    expect(host!.windows).toEqual(['main', 'main-2']);
    expect(host!.calls.some((c) => c.cmd === 'plugin:window|close')).toBe(false);
  });

  it('when this window could not save, the session stays and the user is told', async () => {
    vi.useFakeTimers();
    const s = await load();
    s.sessionStore.setAuth(auth(user(1), 'rt-browser'));
    const { registerPendingWork } = await import('../shell/lifecycle');
    const remove = registerPendingWork(() => Promise.resolve(false));
    const logout = vi.spyOn(s.identityService, 'logout').mockResolvedValue({ success: true, code: 200 });
    const { toastStore } = await import('../shell/toast/toastStore');
    const told = vi.spyOn(toastStore, 'error');
    await s.signOut(() => Promise.resolve(false));
    expect(told).toHaveBeenCalledWith(s.SIGN_OUT_KEPT);
    expect(logout).not.toHaveBeenCalled();
    expect(s.reload).not.toHaveBeenCalled();
    // Asked again, the user may leave all the same: a server out of reach never keeps anyone signed in.
    const asked = vi.fn(() => Promise.resolve(true));
    const done = s.signOut(asked);
    await vi.advanceTimersByTimeAsync(600);
    await done;
    remove();
    expect(asked).toHaveBeenCalledOnce();
    expect(logout).toHaveBeenCalledOnce();
    expect(s.reload).toHaveBeenCalled();
  });
});
