import { get, writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createIdleDetector } from './idleDetector';
import { startIdleTradingSignOut } from './idleTradingSignOut';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

const activity = (name = 'mousemove') => window.dispatchEvent(new Event(name));

describe('idle detector', () => {
  it('turns idle after the timeout and counts whole seconds from that moment', () => {
    const d = createIdleDetector(3000, 'seconds');
    d.start();
    vi.advanceTimersByTime(2999);
    expect(get(d.idle)).toBe(false);
    vi.advanceTimersByTime(1);
    expect(get(d.idle)).toBe(true);
    expect(get(d.idleTime)).toBe(0);
    vi.advanceTimersByTime(2500);
    expect(get(d.idleTime)).toBe(2);
    d.stop();
    expect(get(d.idle)).toBe(false);
    expect(get(d.idleTime)).toBe(0);
  });

  it.each(['mousemove', 'mousedown', 'keydown', 'touchstart', 'scroll'])('%s is activity: it resets the wait', (name) => {
    const d = createIdleDetector(1000);
    d.start();
    vi.advanceTimersByTime(900);
    activity(name);
    vi.advanceTimersByTime(900);
    expect(get(d.idle)).toBe(false);
    vi.advanceTimersByTime(100);
    expect(get(d.idle)).toBe(true);
    activity(name);
    expect(get(d.idle)).toBe(false);
    d.stop();
  });

  it('minutes are recounted every 10 s, so a minute shows up to 10 s late', () => {
    const d = createIdleDetector(10_000, 'minutes');
    d.start();
    vi.advanceTimersByTime(10_000 + 60_000);
    expect(get(d.idleTime)).toBe(1);
    d.stop();
  });

  it('a stopped detector ignores activity and never turns idle', () => {
    const d = createIdleDetector(1000);
    d.start();
    d.stop();
    activity();
    vi.advanceTimersByTime(5000);
    expect(get(d.idle)).toBe(false);
  });
});

describe('idle trading sign-out', () => {
  function setup(minutes: number, trading = true) {
    const autoLogoutTime = writable(minutes);
    const hasTradingSession = writable(trading);
    const logoutTrade = vi.fn(async () => {
      hasTradingSession.set(false);
      return '';
    });
    const notify = vi.fn();
    const stop = startIdleTradingSignOut({ autoLogoutTime, hasTradingSession, logoutTrade, notify });
    return { autoLogoutTime, hasTradingSession, logoutTrade, notify, stop };
  }

  it('fires after the preference\'s minutes, counted from 10 s after the last activity', () => {
    const s = setup(5);
    vi.advanceTimersByTime(10_000 + 5 * 60_000 - 1);
    expect(s.logoutTrade).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(s.logoutTrade).toHaveBeenCalledTimes(1);
    expect(s.notify).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(60 * 60_000);
    expect(s.logoutTrade).toHaveBeenCalledTimes(1);
    s.stop();
  });

  it('activity in the window postpones it', () => {
    const s = setup(5);
    vi.advanceTimersByTime(4 * 60_000);
    activity('keydown');
    vi.advanceTimersByTime(4 * 60_000);
    expect(s.logoutTrade).not.toHaveBeenCalled();
    vi.advanceTimersByTime(70_000);
    expect(s.logoutTrade).toHaveBeenCalledTimes(1);
    s.stop();
  });

  it.each([0, -1])('never fires when the preference is %i', (minutes) => {
    const s = setup(minutes);
    vi.advanceTimersByTime(24 * 60 * 60_000);
    expect(s.logoutTrade).not.toHaveBeenCalled();
    s.stop();
  });

  it('does not run without a trading session, and starts when one begins', () => {
    const s = setup(5, false);
    vi.advanceTimersByTime(60 * 60_000);
    expect(s.logoutTrade).not.toHaveBeenCalled();
    s.hasTradingSession.set(true);
    vi.advanceTimersByTime(310_000);
    expect(s.logoutTrade).toHaveBeenCalledTimes(1);
    s.stop();
  });

  it('changing the minutes from 5 to 10 while idle restarts the count', () => {
    const s = setup(5);
    vi.advanceTimersByTime(4 * 60_000);
    s.autoLogoutTime.set(10);
    vi.advanceTimersByTime(10 * 60_000);
    expect(s.logoutTrade).not.toHaveBeenCalled();
    vi.advanceTimersByTime(10_000);
    expect(s.logoutTrade).toHaveBeenCalledTimes(1);
    s.stop();
  });

  it('a trading refresh (same session, new token) does not restart the count', () => {
    const s = setup(20);
    vi.advanceTimersByTime(13 * 60_000);
    s.hasTradingSession.set(true);
    vi.advanceTimersByTime(7 * 60_000 + 10_000);
    expect(s.logoutTrade).toHaveBeenCalledTimes(1);
    s.stop();
  });

  it('stopping it ends the watch', () => {
    const s = setup(5);
    s.stop();
    vi.advanceTimersByTime(60 * 60_000);
    expect(s.logoutTrade).not.toHaveBeenCalled();
  });

  it('defaults to 5 minutes and shows the OK-only idle dialog', async () => {
    const { modalStack } = await import('../modal');
    const hasTradingSession = writable(true);
    const logoutTrade = vi.fn(async () => hasTradingSession.set(false));
    const stop = startIdleTradingSignOut({ hasTradingSession, logoutTrade });
    vi.advanceTimersByTime(310_000);
    expect(logoutTrade).toHaveBeenCalledTimes(1);
    const top = get(modalStack.entries).at(-1)!;
    expect(top.props).toMatchObject({ title: 'Idle detected', body: 'Idle detected, Please input your PIN to start trading.', hideNo: true });
    modalStack.close();
    stop();
  });
});
