import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import ModalHost from '../../shell/modal/ModalHost.svelte';
import { modalStack } from '../../shell/modal';
import { identityService } from '../identity/identityService';
import { sessionStore } from '../sessionStore';
import { installTradeLoginPrompt } from './tradeLoginPrompt';
import PinPadHarness from './PinPadHarness.test-view.svelte';
import { pressKey, stubAnimations, typeKeys } from './testDom';

let host: ReturnType<typeof mount> | undefined;
let uninstall: (() => void) | undefined;

beforeAll(() => stubAnimations());

beforeEach(() => {
  sessionStorage.clear();
  host = mount(ModalHost, { target: document.body });
  uninstall = installTradeLoginPrompt();
});

afterEach(async () => {
  uninstall?.();
  modalStack.clear();
  flushSync();
  if (host) await unmount(host);
  await sessionStore.logoutTrade();
  document.body.innerHTML = '';
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const message = () => document.querySelector('[data-pin-message]')?.textContent?.trim() ?? '';
const dots = () => Number(document.querySelector('[data-pin-dots]')?.getAttribute('data-pin-dots'));

describe('PIN dialog on the modal stack', () => {
  it('tradeReady asks for the PIN; a wrong one shows the server\'s message, the right one stores the session', async () => {
    vi.useFakeTimers();
    const loginTrade = vi
      .spyOn(identityService, 'loginTrade')
      .mockResolvedValueOnce({ success: false, code: 400, message: 'Invalid PIN' })
      .mockResolvedValueOnce({
        success: true,
        code: 200,
        message: '',
        data: { token: { accessToken: 'T1', accessExpired: 900, refreshToken: 'R1', refreshExpired: 21600 } },
      });
    const ready = sessionStore.tradeReady();
    flushSync();
    await vi.waitFor(() => { flushSync(); expect(document.body.textContent).toContain('Verifikasi PIN'); }, { timeout: 10_000 });

    typeKeys('000000');
    expect(dots()).toBe(6);
    pressKey('Enter');
    await vi.advanceTimersByTimeAsync(0);
    flushSync();
    expect(message()).toBe('Invalid PIN');
    expect(dots()).toBe(0);

    typeKeys('1234567');
    pressKey('Enter');
    await vi.advanceTimersByTimeAsync(0);
    flushSync();
    expect(loginTrade).toHaveBeenLastCalledWith({ pin: '123456' }, expect.any(AbortSignal));
    expect(message()).toBe('Verifikasi PIN sukses');
    await vi.advanceTimersByTimeAsync(300);
    await expect(ready).resolves.toBe(true);
    expect(sessionStore.currentTrade()?.token).toBe('T1');
    expect(sessionStorage.getItem('app-tjid')).toBe('R1');
    flushSync();
    expect(get(modalStack.length)).toBe(0);
  });

  it('dismissing it resolves tradeReady with false; two callers share one dialog', async () => {
    const first = sessionStore.tradeReady();
    const second = sessionStore.tradeReady();
    flushSync();
    expect(get(modalStack.length)).toBe(1);
    modalStack.requestClose('escape');
    flushSync();
    await expect(first).resolves.toBe(false);
    await expect(second).resolves.toBe(false);
    expect(sessionStore.currentTrade()).toBeNull();
  });
  it('the window\'s trading restore closing an open dialog resolves tradeReady with true', async () => {
    sessionStorage.setItem('app-tjid', 'restored-refresh');
    let finishRestore!: () => void;
    vi.spyOn(identityService, 'refreshTrade').mockImplementation(
      () =>
        new Promise((resolve) => {
          finishRestore = () =>
            resolve({
              success: true,
              code: 200,
              message: '',
              data: { token: { accessToken: 'T-restored', accessExpired: 900, refreshToken: '', refreshExpired: 21600 } },
            });
        }),
    );
    const restoring = sessionStore.refreshTrade();
    const ready = sessionStore.tradeReady();
    flushSync();
    expect(document.body.textContent).toContain('Verifikasi PIN');
    finishRestore();
    await restoring;
    await expect(ready).resolves.toBe(true);
    flushSync();
    expect(get(modalStack.length)).toBe(0);
    expect(sessionStore.currentTrade()?.token).toBe('T-restored');
  });
});

describe('PIN pad', () => {
  it('appends digits up to its length, Ctrl+Backspace clears, Enter submits; disabled reads nothing', () => {
    const onsubmit = vi.fn();
    const oninput = vi.fn();
    const view = mount(PinPadHarness, { target: document.body, props: { onsubmit, oninput, disabled: false } });
    flushSync();
    typeKeys('12345678');
    expect(dots()).toBe(6);
    expect(oninput).toHaveBeenCalledTimes(6);
    expect(oninput).toHaveBeenLastCalledWith('123456');
    pressKey('Enter');
    expect(onsubmit).toHaveBeenCalledTimes(1);
    pressKey('Backspace', { ctrlKey: true });
    expect(dots()).toBe(0);
    void unmount(view);

    const disabled = mount(PinPadHarness, { target: document.body, props: { onsubmit, oninput, disabled: true } });
    flushSync();
    typeKeys('12');
    pressKey('Enter');
    expect(dots()).toBe(0);
    expect(onsubmit).toHaveBeenCalledTimes(1);
    void unmount(disabled);
  });
});
