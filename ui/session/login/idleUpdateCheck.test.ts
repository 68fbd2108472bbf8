import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createIdleDetector } from '../../shell/keys/idleDetector';
import { startIdleUpdateCheck } from './idleUpdateCheck';

describe('the sign-in page idle update check', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function page(lastCheckDate: string) {
    const target = new EventTarget();
    const detector = createIdleDetector(10_000, 'seconds', target);
    const check = vi.fn();
    let last = lastCheckDate;
    detector.start();
    const stop = startIdleUpdateCheck({ ...detector, lastCheckDate: () => last, today: () => '2026-12-17', check });
    return {
      check,
      setLast: (d: string) => (last = d),
      input: () => target.dispatchEvent(new Event('mousemove')),
      stop: () => {
        stop();
        detector.stop();
      },
    };
  }

  it('checks 30 s after the last input when the last check was on another day, once per idle spell', () => {
    const p = page('2026-12-16');
    vi.advanceTimersByTime(29_000);
    expect(p.check).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1_000);
    expect(p.check).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(120_000);
    expect(p.check).toHaveBeenCalledTimes(1);
    // Input starts the count again.
    p.input();
    vi.advanceTimersByTime(29_000);
    expect(p.check).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1_000);
    expect(p.check).toHaveBeenCalledTimes(2);
    p.stop();
  });

  it('input before the time is up puts the check off', () => {
    const p = page('2026-12-16');
    vi.advanceTimersByTime(25_000);
    p.input();
    vi.advanceTimersByTime(25_000);
    expect(p.check).not.toHaveBeenCalled();
    vi.advanceTimersByTime(5_000);
    expect(p.check).toHaveBeenCalledTimes(1);
    p.stop();
  });

  it.each([
    ['no check has finished yet', ''],
    ['the last check was today', '2026-12-17'],
  ])('no check when %s', (_name, last) => {
    const p = page(last);
    vi.advanceTimersByTime(120_000);
    expect(p.check).not.toHaveBeenCalled();
    p.stop();
  });

  it('does nothing once stopped', () => {
    const p = page('2026-12-16');
    p.stop();
    vi.advanceTimersByTime(120_000);
    expect(p.check).not.toHaveBeenCalled();
  });
});
