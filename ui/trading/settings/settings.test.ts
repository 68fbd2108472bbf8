import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiRequestOptions, ApiResult } from '../../session/api/apiRequest';
import { createSettingsService } from './SettingsService';
import { SettingsStore } from './SettingsStore';
import { DEFAULT_SETTINGS, SAVE_FIELD_ORDER, type WorkspaceSettings } from './types';

function makeStore(answer: ApiResult = { success: true, code: 200 }) {
  const save = vi.fn(async (_body: WorkspaceSettings) => answer);
  const showError = vi.fn();
  return { store: new SettingsStore({ save, showError }), save, showError };
}

describe('SettingsStore', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('reads the defaults before anything is stored', () => {
    const { store } = makeStore();
    for (const field of SAVE_FIELD_ORDER) expect(store.get(field)).toBe(DEFAULT_SETTINGS[field]);
    expect(get(store.settings)).toEqual(DEFAULT_SETTINGS);
    expect(store.get('autoLogoutTime')).toBe(5);
  });

  it('three changes within one second send one PUT with all twelve fields in order', async () => {
    const { store, save } = makeStore();
    store.init({ orderConfirm: false });
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(400);
    store.set('tradeNotif', 'Silent');
    await vi.advanceTimersByTimeAsync(400);
    store.set('autoLogoutTime', 10);
    await vi.advanceTimersByTimeAsync(999);
    expect(save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(save).toHaveBeenCalledTimes(1);
    const body = save.mock.calls[0]![0];
    expect(Object.keys(body)).toEqual([...SAVE_FIELD_ORDER]);
    expect(body).toMatchObject({ orderConfirm: false, hideAmount: true, tradeNotif: 'Silent', autoLogoutTime: 10, cancelConfirm: true });
  });

  it('a record without hideAmount reads as false and is sent as false', async () => {
    const { store, save } = makeStore();
    const { hideAmount: _omitted, ...rest } = { ...DEFAULT_SETTINGS, orderConfirm: false };
    store.init(rest);
    expect(store.get('hideAmount')).toBe(false);
    store.set('cancelConfirm', false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(save.mock.calls[0]![0].hideAmount).toBe(false);
  });

  it('a write made before the first init wins over the record and is saved once the record arrives', async () => {
    const { store, save } = makeStore();
    store.set('autoLogoutTime', 30);
    store.set('orderConfirm', false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(save).not.toHaveBeenCalled();
    store.init({ autoLogoutTime: 15, orderConfirm: true, hideAmount: true, unknownField: 1 } as Partial<WorkspaceSettings>);
    expect([store.get('autoLogoutTime'), store.get('orderConfirm'), store.get('hideAmount')]).toEqual([30, false, true]);
    await vi.advanceTimersByTimeAsync(999);
    expect(save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(save).toHaveBeenCalledTimes(1);
    expect(save.mock.calls[0]![0]).toMatchObject({ autoLogoutTime: 30, orderConfirm: false, hideAmount: true });
    expect(save.mock.calls[0]![0]).not.toHaveProperty('unknownField');
    await vi.advanceTimersByTimeAsync(5000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it('a pending change survives an init (such as a sound upload\'s answer) and is saved with the record\'s news', async () => {
    const { store, save } = makeStore();
    store.init({ hideAmount: false });
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(500);
    store.init({ hideAmount: false, audioMatchUrl: 'https://cdn.example/match.mp3' });
    expect(store.get('hideAmount')).toBe(true);
    await vi.advanceTimersByTimeAsync(500);
    expect(save).toHaveBeenCalledTimes(1);
    expect(save.mock.calls[0]![0]).toMatchObject({ hideAmount: true, audioMatchUrl: 'https://cdn.example/match.mp3' });
  });

  it('once a save has succeeded, a later record is taken as it comes', async () => {
    const { store, save } = makeStore({ success: true, code: 200 });
    store.init({});
    store.set('tradeNotif', 'Silent');
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledTimes(1);
    store.init({ tradeNotif: 'Essentials' });
    expect(store.get('tradeNotif')).toBe('Essentials');
    await vi.advanceTimersByTimeAsync(5000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it('a failed save stays unsaved: shown as not saved, tried again after growing waits until one succeeds', async () => {
    const answers: ApiResult[] = [
      { success: false, code: 500, message: 'Database down' },
      { success: false, code: 500, message: 'Database down' },
      { success: true, code: 200 },
    ];
    const save = vi.fn(async (_body: WorkspaceSettings) => answers.shift() ?? { success: true, code: 200 });
    const showError = vi.fn();
    const store = new SettingsStore({ save, showError, retryDelaysMs: [1000, 2000] });
    const notSaved: boolean[] = [];
    store.notSaved.subscribe((v) => notSaved.push(v));
    store.init({});
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledTimes(1);
    // A record arriving meanwhile does not take back the unsaved value.
    store.init({ hideAmount: false });
    expect(store.get('hideAmount')).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1999);
    expect(save).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(save).toHaveBeenCalledTimes(3);
    expect(save.mock.calls[2]![0]).toMatchObject({ hideAmount: true });
    expect(showError).toHaveBeenCalledOnce();
    expect(notSaved).toEqual([false, true, false]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(save).toHaveBeenCalledTimes(3);
  });

  it.each([
    { code: 500, why: 'before its retry is due' },
    { code: 401, why: 'the session is gone: no retry of its own' },
    { code: 403, why: 'the session is gone: no retry of its own' },
  ])('a save failed with $code goes again with the next write, which carries both fields ($why)', async ({ code }) => {
    const answers: ApiResult[] = [{ success: false, code, message: 'Refused' }];
    const save = vi.fn(async (_body: WorkspaceSettings) => answers.shift() ?? { success: true, code: 200 });
    const store = new SettingsStore({ save, showError: vi.fn(), retryDelaysMs: [code === 500 ? 90_000 : 1000] });
    store.init({});
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(save).toHaveBeenCalledOnce();
    store.set('orderConfirm', false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledTimes(2);
    expect(save.mock.calls[1]![0]).toMatchObject({ hideAmount: true, orderConfirm: false });
    await vi.advanceTimersByTimeAsync(200_000);
    expect(save).toHaveBeenCalledTimes(2);
  });

  it('a save sends this window\'s changes over the newest record: another window\'s change is not undone', async () => {
    const server: WorkspaceSettings = { ...DEFAULT_SETTINGS };
    const save = vi.fn(async (body: WorkspaceSettings) => {
      Object.assign(server, body);
      return { success: true, code: 200 } as ApiResult;
    });
    const latest = vi.fn(async () => ({ success: true, code: 200, data: { ...server } }) as ApiResult<Partial<WorkspaceSettings>>);
    const windowA = new SettingsStore({ save, latest, showError: vi.fn() });
    const windowB = new SettingsStore({ save, latest, showError: vi.fn() });
    windowA.init({ ...server });
    windowB.init({ ...server });
    windowA.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(server.hideAmount).toBe(true);
    windowB.set('disableTradeAudio', true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(server).toMatchObject({ hideAmount: true, disableTradeAudio: true });
    // The window that saved last shows the other's change as well.
    expect(windowB.get('hideAmount')).toBe(true);
  });

  it('flush tells whether every change is saved', async () => {
    const answers: ApiResult[] = [{ success: false, code: 500, message: 'Database down' }];
    const save = vi.fn(async (_body: WorkspaceSettings) => answers.shift() ?? ({ success: true, code: 200 } as ApiResult));
    const store = new SettingsStore({ save, showError: vi.fn() });
    store.init({});
    expect(await store.flush()).toBe(true);
    store.set('hideAmount', true);
    expect(await store.flush()).toBe(false);
    expect(await store.flush()).toBe(true);
    expect(save).toHaveBeenCalledTimes(2);
  });

  it("a refused session's unsaved preferences are kept and saved over the record of the next sign-in", async () => {
    const save = vi.fn(async (_body: WorkspaceSettings) => ({ success: true, code: 200 }) as ApiResult);
    const store = new SettingsStore({ save, showError: vi.fn() });
    store.init({});
    expect(store.keep()).toBeUndefined();
    store.set('hideAmount', true);
    // What the page writes down as it reloads; the next page's store takes it with its first record.
    const kept = JSON.parse(JSON.stringify(store.keep()));
    store.dispose();
    expect(save).not.toHaveBeenCalled();
    const next = new SettingsStore({ save, showError: vi.fn(), takeKept: () => kept });
    next.init({ hideAmount: false, orderConfirm: false });
    expect([next.get('hideAmount'), next.get('orderConfirm')]).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledOnce();
    expect(save.mock.calls[0]![0]).toMatchObject({ hideAmount: true, orderConfirm: false });
    expect(next.keep()).toBeUndefined();
  });

  it("a session's unsaved preferences end with it: the next session's record is not overwritten with them", async () => {
    const answers: ApiResult[] = [{ success: false, code: 500, message: 'Database down' }];
    const save = vi.fn(async (_body: WorkspaceSettings) => answers.shift() ?? ({ success: true, code: 200 } as ApiResult));
    const store = new SettingsStore({ save, showError: vi.fn(), retryDelaysMs: [1000] });
    store.init({});
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(get(store.notSaved)).toBe(true);
    store.endSession();
    expect([get(store.notSaved), store.get('hideAmount')]).toEqual([false, false]);
    // Another user signs in within the retry's wait.
    store.init({ orderConfirm: false });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(save).toHaveBeenCalledOnce();
    expect([store.get('hideAmount'), store.get('orderConfirm')]).toEqual([false, false]);
  });

  it('a failed read of the newest record is a failed save: nothing is sent over a stale copy, and it is tried again', async () => {
    const reads: ApiResult<Partial<WorkspaceSettings>>[] = [{ success: false, code: 500, message: 'Database down' }];
    const latest = vi.fn(async () => reads.shift() ?? ({ success: true, code: 200, data: { orderConfirm: false } } as ApiResult<Partial<WorkspaceSettings>>));
    const save = vi.fn(async (_body: WorkspaceSettings) => ({ success: true, code: 200 }) as ApiResult);
    const store = new SettingsStore({ save, latest, showError: vi.fn(), retryDelaysMs: [1000] });
    store.init({});
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledOnce();
    expect(save.mock.calls[0]![0]).toMatchObject({ hideAmount: true, orderConfirm: false });
  });

  it('one save at a time: a write made while one is out goes in the next, after its answer', async () => {
    const answers: Array<(r: ApiResult) => void> = [];
    const save = vi.fn((_body: WorkspaceSettings) => new Promise<ApiResult>((resolve) => answers.push(resolve)));
    const store = new SettingsStore({ save, showError: vi.fn() });
    store.init({});
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(1000);
    store.set('orderConfirm', false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(save).toHaveBeenCalledTimes(1);
    answers[0]!({ success: true, code: 200 });
    await vi.advanceTimersByTimeAsync(0);
    expect(save).toHaveBeenCalledTimes(2);
    expect(save.mock.calls[1]![0]).toMatchObject({ hideAmount: true, orderConfirm: false });
    answers[1]!({ success: true, code: 200 });
    await store.flush();
    expect(save).toHaveBeenCalledTimes(2);
  });

  it('the page leaving sends at once, without reading the record first', async () => {
    const latest = vi.fn(async () => ({ success: true, code: 200, data: {} }) as ApiResult<Partial<WorkspaceSettings>>);
    const save = vi.fn(async (_body: WorkspaceSettings) => ({ success: true, code: 200 }) as ApiResult);
    const store = new SettingsStore({ save, latest, showError: vi.fn(), leaving: () => true });
    store.init({});
    store.set('hideAmount', true);
    void store.flush();
    expect(save).toHaveBeenCalledOnce();
    expect(latest).not.toHaveBeenCalled();
  });

  it('a write made while a save is out survives a record that arrives before the answer', async () => {
    let answer!: (result: ApiResult) => void;
    const save = vi.fn((_body: WorkspaceSettings) => new Promise<ApiResult>((resolve) => (answer = resolve)));
    const store = new SettingsStore({ save, showError: vi.fn() });
    store.init({});
    store.set('orderConfirm', false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.leaveWouldLose()).toBe(false);
    store.set('cancelConfirm', false);
    // That write waits for the answer, which a page that goes never gets.
    expect(store.leaveWouldLose()).toBe(true);
    store.init({ orderConfirm: true, cancelConfirm: true });
    expect([store.get('orderConfirm'), store.get('cancelConfirm')]).toEqual([false, false]);
    answer({ success: true, code: 200 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledTimes(2);
    expect(save.mock.calls[1]![0]).toMatchObject({ orderConfirm: false, cancelConfirm: false });
    answer({ success: true, code: 200 });
    await store.flush();
    expect(store.leaveWouldLose()).toBe(false);
  });

  it('init itself saves nothing', async () => {
    const { store, save } = makeStore();
    store.init(DEFAULT_SETTINGS);
    await vi.advanceTimersByTimeAsync(5000);
    expect(save).not.toHaveBeenCalled();
  });

  it.each([
    { answer: { success: false, code: 500, message: 'Database down' }, toast: 'Database down' },
    { answer: { success: false, code: 501, message: 'REQUEST_FAILED', canceled: true }, toast: null },
    { answer: { success: true, code: 200 }, toast: null },
  ])('a save answered $answer.code (canceled $answer.canceled) toasts $toast and keeps the value', async ({ answer, toast }) => {
    const { store, showError } = makeStore(answer);
    store.init({});
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(1000);
    if (toast) expect(showError).toHaveBeenCalledWith(toast);
    else expect(showError).not.toHaveBeenCalled();
    expect(store.get('hideAmount')).toBe(true);
  });

  it('flush sends a change still on its 1 s timer at once, once, and resolves after the answer', async () => {
    let answer: (r: ApiResult) => void = () => {};
    const save = vi.fn((_body: WorkspaceSettings) => new Promise<ApiResult>((resolve) => (answer = resolve)));
    const store = new SettingsStore({ save, showError: vi.fn() });
    store.init({});
    store.set('hideAmount', true);
    await vi.advanceTimersByTimeAsync(200);
    let done = false;
    const flushed = store.flush().then(() => (done = true));
    expect(save).toHaveBeenCalledTimes(1);
    expect(save.mock.calls[0]![0]).toMatchObject({ hideAmount: true });
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    answer({ success: true, code: 200 });
    await flushed;
    await vi.advanceTimersByTimeAsync(2000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it('flush before the first record sends nothing', async () => {
    const { store, save } = makeStore();
    store.set('hideAmount', true);
    await store.flush();
    expect(save).not.toHaveBeenCalled();
  });

  it('field stores follow writes and init', () => {
    const { store } = makeStore();
    const minutes = store.field('autoLogoutTime');
    const seen: number[] = [];
    const stop = minutes.subscribe((m) => seen.push(m));
    store.init({ autoLogoutTime: 10 });
    store.set('autoLogoutTime', -1);
    stop();
    expect(seen).toEqual([5, 10, -1]);
    expect(minutes.value).toBe(-1);
    expect(store.field('autoLogoutTime')).toBe(minutes);
  });
});

describe('SettingsService', () => {
  const recorder = () => {
    const calls: ApiRequestOptions[] = [];
    const request = vi.fn(async (options: ApiRequestOptions) => {
      calls.push(options);
      return { success: true, code: 200 } as ApiResult<never>;
    });
    return { calls, service: createSettingsService(request as never) };
  };

  it('uses the workspace settings paths', async () => {
    const { calls, service } = recorder();
    await service.getSettings();
    await service.updateSettings({ ...DEFAULT_SETTINGS });
    await service.resetTradeAudio('match');
    await service.uploadTradeAudio('bad', new Blob(['x']));
    expect(calls.map((c) => [c.method ?? 'get', c.url])).toEqual([
      ['get', '/workspace/settings'],
      ['put', '/workspace/settings'],
      ['put', '/workspace/settings/trade-audio/match/reset'],
      ['put', '/workspace/settings/trade-audio/bad'],
    ]);
    expect(calls[3]!.payload).toBeInstanceOf(FormData);
    expect((calls[3]!.payload as FormData).get('file')).toBeInstanceOf(Blob);
  });

  it('refuses a sound key that is not one of the three without a request', async () => {
    const { calls, service } = recorder();
    const answer = await service.resetTradeAudio('../../identity' as never);
    expect(answer.success).toBe(false);
    expect(calls).toHaveLength(0);
  });
});
