import { flushSync, mount, unmount } from 'svelte';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import ModalHost from '../../shell/modal/ModalHost.svelte';
import { apiRequest, setApiBaseUrl } from '../../session/api/apiRequest';
import { setAccessToken } from '../../session/session/state';
import { startSim, type RunningSim } from '../../test-support/sim';
import { loginDemoUser } from '../../test-support/tradingSim';
import { stubAnimations } from '../../test-support/stubAnimations';
import { settingsService, settingsStore } from '../settings';
import type { WorkspaceSettings } from '../settings/types';
import { followTradeSounds, tradeSounds } from '../sounds';
import TradingPreferencesPage from './TradingPreferencesPage.svelte';

let sim: RunningSim;
const mounted: Array<ReturnType<typeof mount>> = [];
let stopSounds: () => void = () => {};

// The test browser has no media: this one can play as soon as it has an address, and plays at once.
class PlayableAudio extends EventTarget {
  volume = 1;
  preload = '';
  currentTime = 0;
  set src(_url: string) {
    queueMicrotask(() => this.dispatchEvent(new Event('canplaythrough')));
  }
  play(): Promise<void> {
    setTimeout(() => this.dispatchEvent(new Event('ended')));
    return Promise.resolve();
  }
  pause(): void {}
}

beforeAll(async () => {
  stubAnimations();
  vi.stubGlobal('Audio', PlayableAudio);
  sim = await startSim();
  setApiBaseUrl(sim.apiUrl);
}, 60_000);

afterAll(async () => {
  vi.unstubAllGlobals();
  setApiBaseUrl(null);
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
  const login = await loginDemoUser();
  setAccessToken(login.data!.token.accessToken);
  const record = await settingsService.getSettings();
  settingsStore.init(record.data);
});

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  stopSounds();
  document.body.innerHTML = '';
});

function render(): HTMLElement {
  const host = document.body.appendChild(document.createElement('div'));
  mounted.push(mount(ModalHost, { target: host }));
  // The rows show the window's players, which the layout builds from the preferences.
  stopSounds = followTradeSounds(settingsStore.settings, tradeSounds);
  const target = document.body.appendChild(document.createElement('div'));
  mounted.push(mount(TradingPreferencesPage, { target }));
  flushSync();
  return target;
}

const serverSettings = async () => (await apiRequest<WorkspaceSettings>({ url: '/workspace/settings' })).data!;
const toggle = (root: HTMLElement, label: string) => root.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
const select = (root: HTMLElement, label: string) => root.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`)!;
const waitFor = async (check: () => boolean | Promise<boolean>, ms = 4000) => {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 50));
    flushSync();
  }
};
const dialogButton = (text: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].find((b) => b.textContent?.trim() === text);

describe('the trading preferences page against sim', () => {
  it('saves every change once, a second after the last, and shows what the server holds after a reload', { timeout: 15_000 }, async () => {
    const root = render();
    expect(toggle(root, 'Cancel Confirmation').checked).toBe(true);
    toggle(root, 'Cancel Confirmation').click();
    toggle(root, 'Order Matched Sound').click();
    const notif = select(root, 'Trade Notification');
    notif.value = 'Essentials';
    notif.dispatchEvent(new Event('change', { bubbles: true }));
    flushSync();
    // The matched sound's row goes with its switch.
    expect([...root.querySelectorAll('[data-testid="sound-row"]')].map((r) => r.getAttribute('data-sound'))).toEqual(['general', 'bad']);
    await waitFor(async () => (await serverSettings()).cancelConfirm === false);
    expect(await serverSettings()).toMatchObject({ cancelConfirm: false, disableMatchAudio: true, tradeNotif: 'Essentials', orderConfirm: true });

    // A new window reads the stored record.
    mounted.splice(0).forEach((m) => void unmount(m));
  stopSounds();
    document.body.innerHTML = '';
    settingsStore.init(await serverSettings());
    const again = render();
    expect(toggle(again, 'Cancel Confirmation').checked).toBe(false);
    expect(toggle(again, 'Order Matched Sound').checked).toBe(false);
    expect(select(again, 'Trade Notification').value).toBe('Essentials');
  });

  it('"Off" for the auto logout asks first: refused, the stored choice stays; accepted, it is saved', { timeout: 15_000 }, async () => {
    const root = render();
    const auto = select(root, 'Auto Logout Trading');
    expect(auto.value).toBe('5');
    auto.value = '-1';
    auto.dispatchEvent(new Event('change', { bubbles: true }));
    await waitFor(() => !!dialogButton('OK'));
    expect(document.body.textContent).toContain('Perhatian');
    expect(document.body.textContent).toContain('membebaskan PT Talvessor Veskarind');
    dialogButton('Cancel')!.click();
    await waitFor(() => auto.value === '5');
    expect(settingsStore.get('autoLogoutTime')).toBe(5);

    auto.value = '-1';
    auto.dispatchEvent(new Event('change', { bubbles: true }));
    await waitFor(() => !!dialogButton('OK'));
    dialogButton('OK')!.click();
    await waitFor(async () => (await serverSettings()).autoLogoutTime === -1);
    auto.value = '15';
    auto.dispatchEvent(new Event('change', { bubbles: true }));
    await waitFor(async () => (await serverSettings()).autoLogoutTime === 15);
  });

  it('an own sound can be reset to the server default after the question', { timeout: 15_000 }, async () => {
    // The window holds an own sound (as after an upload).
    settingsStore.init({ audioBadUrl: `${sim.apiUrl}/own-bad.wav` });
    const root = render();
    const badRow = () => root.querySelector('[data-sound="bad"]')!;
    const resetButton = () => [...badRow().querySelectorAll('button')].find((b) => b.textContent?.includes('Reset To Default'));
    expect(resetButton()).toBeDefined();
    expect(root.querySelector('[data-sound="general"]')!.textContent).not.toContain('Reset To Default');
    // Not while the sound loads.
    await waitFor(() => resetButton()?.disabled === false);
    resetButton()!.click();
    await waitFor(() => !!dialogButton('OK'));
    expect(document.body.textContent).toContain('Are you sure want to reset your order bad sound to default?');
    dialogButton('OK')!.click();
    await waitFor(() => resetButton() === undefined);
    expect((await serverSettings()).audioBadUrl).toContain('default');
  });
});
