import { afterEach, describe, expect, it, vi } from 'vitest';
import { clampValue, readTypedNumber, stepKeyOf, stepNumber } from './numberStepper';
import { createHoldRepeater } from '../actions/pressAndHold';
import { formatNumber, parseNumberInput, tickSize } from '../format';

describe('number stepper arithmetic', () => {
  it.each([
    { value: undefined, step: 1, dir: 'up', expected: 1 },
    { value: null, step: -1, dir: 'down', expected: -1 },
    { value: 10, step: 1, dir: 'up', expected: 11 },
    { value: 10, step: -1, dir: 'down', expected: 9 },
    { value: 0.1, step: 0.2, dir: 'up', expected: 0.3 },
    { value: 5, step: 5, dir: 'down', expected: 0 },
  ] as const)('$value stepped $dir by $step gives $expected', ({ value, step, dir, expected }) => {
    expect(stepNumber(value, step, dir)).toBe(expected);
  });

  it.each([
    // Price fields step by the price fraction of the band they leave.
    { value: 200, dir: 'up', expected: 202 },
    { value: 200, dir: 'down', expected: 199 },
    { value: 500, dir: 'up', expected: 505 },
    { value: 500, dir: 'down', expected: 498 },
    { value: 2000, dir: 'up', expected: 2010 },
    { value: 2000, dir: 'down', expected: 1995 },
    { value: 5000, dir: 'up', expected: 5025 },
    { value: 5000, dir: 'down', expected: 4990 },
    { value: undefined, dir: 'up', expected: 1 },
  ] as const)('price $value stepped $dir gives $expected', ({ value, dir, expected }) => {
    const up = (v: number) => tickSize(v, true);
    const down = (v: number) => -tickSize(v, false);
    expect(stepNumber(value, dir === 'up' ? up : down, dir)).toBe(expected);
  });

  it('accepts a down step function that returns the positive fraction', () => {
    expect(stepNumber(200, (v) => tickSize(v, false), 'down')).toBe(199);
  });

  it.each([
    [5, 0, 10, 5],
    [-1, 0, 10, 0],
    [11, 0, 10, 10],
    [11, undefined, undefined, 11],
  ])('clamp %d to [%s, %s] gives %d', (v, min, max, expected) => {
    expect(clampValue(v, min, max)).toBe(expected);
  });

  it('stops at the bounds when stepping', () => {
    expect(stepNumber(10, 1, 'up', 0, 10)).toBe(10);
    expect(stepNumber(0, -1, 'down', 0, 10)).toBe(0);
  });

  it.each([
    ['ArrowUp', 'up'],
    ['PageUp', 'up'],
    ['ArrowDown', 'down'],
    ['PageDown', 'down'],
    ['Enter', null],
  ])('key %s steps %s', (key, dir) => {
    expect(stepKeyOf(key)).toBe(dir);
  });
});

describe('formatted number field', () => {
  const read = (text: string, maxDecimal = 0, min?: number, max?: number) =>
    readTypedNumber(text, maxDecimal, parseNumberInput, formatNumber, min, max);

  it.each([
    { text: '1500', maxDecimal: 0, value: 1500, shown: '1,500' },
    { text: '1,5000', maxDecimal: 0, value: 15000, shown: '15,000' },
    { text: '', maxDecimal: 0, value: undefined, shown: '' },
    { text: '12.', maxDecimal: 2, value: 12, shown: '12.' },
    { text: '1234.50', maxDecimal: 2, value: 1234.5, shown: '1,234.50' },
    { text: '1.239', maxDecimal: 2, value: 1.23, shown: '1.23' },
    { text: '12.5', maxDecimal: 0, value: 13, shown: '13' },
  ])('typed "$text" (max $maxDecimal decimals) keeps $value and shows "$shown"', ({ text, maxDecimal, value, shown }) => {
    expect(read(text, maxDecimal)).toEqual({ value, text: shown });
  });

  it('clamps what was typed and shows the clamped value', () => {
    expect(read('150000', 0, 0, 100000)).toEqual({ value: 100000, text: '100,000' });
  });
});

describe('press and hold', () => {
  afterEach(() => vi.useRealTimers());

  it('steps once at once, again after 500 ms, then every 50 ms: 12 times in 1 s', () => {
    vi.useFakeTimers();
    const cb = vi.fn();
    const hold = createHoldRepeater(cb);
    hold.start();
    expect(cb).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(499);
    expect(cb).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(501);
    expect(cb).toHaveBeenCalledTimes(12);
    hold.stop();
    vi.advanceTimersByTime(1000);
    expect(cb).toHaveBeenCalledTimes(12);
  });
});
