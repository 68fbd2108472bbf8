import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Countdown, expiryText, formatMmSs } from './countdown.svelte';

describe('Countdown', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('counts down from 120 in one-second steps and stops at 0', () => {
    const c = new Countdown();
    c.restart();
    expect(c.seconds).toBe(120);
    vi.advanceTimersByTime(999);
    expect(c.seconds).toBe(120);
    vi.advanceTimersByTime(1);
    expect(c.seconds).toBe(119);
    vi.advanceTimersByTime(119_000);
    expect(c.seconds).toBe(0);
    expect(c.running).toBe(false);
    vi.advanceTimersByTime(10_000);
    expect(c.seconds).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('restart begins again from the full time with one timer', () => {
    const c = new Countdown();
    c.restart();
    vi.advanceTimersByTime(100_000);
    expect(c.seconds).toBe(20);
    c.restart();
    expect(c.seconds).toBe(120);
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(1000);
    expect(c.seconds).toBe(119);
  });

  it('stop clears the timer', () => {
    const c = new Countdown();
    c.restart();
    c.stop();
    vi.advanceTimersByTime(5000);
    expect(c.seconds).toBe(120);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('texts', () => {
  it.each([
    [120, 'Code expires in 02:00'],
    [61, 'Code expires in 01:01'],
    [9, 'Code expires in 00:09'],
    [0, 'Code has expired'],
  ])('%i s', (s, text) => {
    expect(expiryText(s)).toBe(text);
  });

  it('formats mm:ss', () => {
    expect(formatMmSs(75)).toBe('01:15');
  });
});
