import { get, writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../api/apiRequest';
import type { TradeAuthResult } from '../identity/types';
import { createChangePin } from './changePin';
import { createPinDialog } from './pinDialog';
import { applyPinKey } from './pinKeys';

const auth = (accessToken = 'trade-access'): TradeAuthResult => ({
  token: { accessToken, accessExpired: 900, refreshToken: 'trade-refresh', refreshExpired: 21600 },
});
const ok = <T>(data: T): ApiResult<T> => ({ success: true, code: 200, data, message: '' });
const refused = (message: string): ApiResult<never> => ({ success: false, code: 400, message });
const key = (k: string, ctrlKey = false) => new KeyboardEvent('keydown', { key: k, ctrlKey });

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('PIN keys', () => {
  it.each([
    ['', '1', false, '1'],
    ['12345', '6', false, '123456'],
    ['123456', '7', false, '123456'],
    ['123', 'Backspace', false, '12'],
    ['123', 'Backspace', true, ''],
    ['', 'Backspace', false, ''],
    ['12', 'a', false, '12'],
    ['12', ' ', false, '12'],
    ['12', 'F2', false, '12'],
  ])('%j + %s (ctrl %s) -> %j', (pin, k, ctrl, expected) => {
    expect(applyPinKey(pin, key(k, ctrl), 6).pin).toBe(expected);
  });

  it('Enter submits and changes nothing', () => {
    expect(applyPinKey('123456', key('Enter'))).toEqual({ pin: '123456', submit: true, appended: false, erased: false });
  });
});

describe('PIN dialog', () => {
  function setup(answers: Array<ApiResult<TradeAuthResult>>) {
    const order: string[] = [];
    const loginTrade = vi.fn(async (_body: { pin: string }) => answers.shift()!);
    const hasTradingSession = writable(false);
    const setTrade = vi.fn((_a: TradeAuthResult) => void order.push('setTrade'));
    const onClose = vi.fn((verified: boolean) => void order.push(`onClose:${verified}`));
    const close = vi.fn();
    const dialog = createPinDialog({ loginTrade, setTrade, hasTradingSession, close, onClose });
    const type = (keys: string) => {
      for (const k of keys) dialog.handleKey(key(k));
    };
    return { dialog, loginTrade, setTrade, onClose, close, order, hasTradingSession, type };
  }

  it('reads digits from the window, with nothing sent before six', async () => {
    const s = setup([ok(auth())]);
    s.type('12345');
    s.dialog.handleKey(key('Enter'));
    await s.dialog.submit();
    expect(s.loginTrade).not.toHaveBeenCalled();
    s.type('67');
    expect(get(s.dialog.state).pin).toBe('123456');
    s.dialog.handleKey(key('Backspace', true));
    expect(get(s.dialog.state).pin).toBe('');
  });

  it('a wrong PIN shows the server\'s message, clears the digits and keeps the dialog open', async () => {
    const s = setup([refused('Invalid PIN')]);
    s.type('000000');
    s.dialog.handleKey(key('Enter'));
    expect(get(s.dialog.state).verifying).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(get(s.dialog.state)).toMatchObject({ pin: '', error: 'Invalid PIN', verifying: false, verified: null });
    expect(s.loginTrade).toHaveBeenCalledWith({ pin: '000000' });
    vi.advanceTimersByTime(1000);
    expect(s.close).not.toHaveBeenCalled();
    s.type('1');
    expect(get(s.dialog.state)).toMatchObject({ pin: '1', error: '' });
  });

  it('keys typed while verifying are ignored, and a second Enter sends nothing', async () => {
    let release!: (a: ApiResult<TradeAuthResult>) => void;
    const s = setup([]);
    s.loginTrade.mockImplementationOnce(() => new Promise((r) => (release = r)));
    s.type('123456');
    s.dialog.handleKey(key('Enter'));
    s.type('9');
    s.dialog.handleKey(key('Backspace'));
    s.dialog.handleKey(key('Enter'));
    await s.dialog.submit();
    expect(get(s.dialog.state).pin).toBe('123456');
    expect(s.loginTrade).toHaveBeenCalledTimes(1);
    release(refused('Invalid PIN'));
    await vi.advanceTimersByTimeAsync(0);
    expect(get(s.dialog.state).error).toBe('Invalid PIN');
  });

  it('success shows "verified", closes 300 ms later, reports first and then stores the session', async () => {
    const s = setup([ok(auth())]);
    s.type('123456');
    await s.dialog.submit();
    expect(get(s.dialog.state).verified).toEqual(auth());
    s.type('1');
    s.dialog.handleKey(key('Backspace'));
    expect(get(s.dialog.state).pin).toBe('123456');
    vi.advanceTimersByTime(299);
    expect(s.close).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(s.close).toHaveBeenCalledTimes(1);
    expect(s.order).toEqual(['onClose:true', 'setTrade']);
    expect(s.setTrade).toHaveBeenCalledWith(auth());
    s.dialog.finish();
    expect(s.onClose).toHaveBeenCalledTimes(1);
  });

  it('dismissing it reports false and starts no trading session', async () => {
    const s = setup([ok(auth())]);
    s.type('123');
    s.dialog.finish();
    expect(s.order).toEqual(['onClose:false']);
    s.type('456');
    await s.dialog.submit();
    expect(s.loginTrade).not.toHaveBeenCalled();
    expect(s.setTrade).not.toHaveBeenCalled();
  });

  it('a trading session restored meanwhile closes it with false', async () => {
    const s = setup([]);
    s.hasTradingSession.set(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(s.close).toHaveBeenCalledTimes(1);
    expect(s.order).toEqual(['onClose:false']);
  });
});

describe('change PIN', () => {
  function setup(answer: ApiResult) {
    const changePin = vi.fn(async (_b: { pin: string; newPin: string }) => answer);
    const onSuccess = vi.fn();
    const onback = vi.fn();
    const page = createChangePin({ changePin, onSuccess, onback });
    return { page, changePin, onSuccess, onback };
  }

  it('walks current, new and confirm; Save waits for a matching confirmation', async () => {
    const s = setup(ok(null));
    await s.page.proceed();
    expect(get(s.page.state).step).toBe('current');
    s.page.setPin('123456');
    await s.page.proceed();
    s.page.setPin('654321');
    await s.page.proceed();
    expect(get(s.page.state).step).toBe('confirm');
    s.page.setPin('654320');
    expect(get(s.page.canProceed)).toBe(false);
    await s.page.proceed();
    expect(s.changePin).not.toHaveBeenCalled();
    s.page.setPin('654321');
    expect(get(s.page.canProceed)).toBe(true);
    await s.page.proceed();
    expect(s.changePin).toHaveBeenCalledWith({ pin: '123456', newPin: '654321' });
    expect(s.onSuccess).toHaveBeenCalledTimes(1);
    expect(s.onback).toHaveBeenCalledTimes(1);
  });

  it('a refused change shows the message and starts the three steps again', async () => {
    const s = setup(refused('Invalid PIN'));
    for (const pin of ['111111', '222222', '222222']) {
      s.page.setPin(pin);
      await s.page.proceed();
    }
    expect(get(s.page.state)).toEqual({ step: 'current', current: '', newPin: '', confirm: '', error: 'Invalid PIN', saving: false });
    expect(s.onback).not.toHaveBeenCalled();
    s.page.setPin('1');
    expect(get(s.page.state).error).toBe('');
  });
});
