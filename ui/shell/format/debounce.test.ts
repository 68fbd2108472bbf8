import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDebouncedValue } from './debounce';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('useDebouncedValue', () => {
  it('follows after the delay without further change', () => {
    const d = useDebouncedValue('a', 300);
    expect(d.debounceValue.value).toBe('a');
    d.value.value = 'b';
    vi.advanceTimersByTime(200);
    d.value.set('c');
    vi.advanceTimersByTime(299);
    expect(d.debounceValue.value).toBe('a');
    vi.advanceTimersByTime(1);
    expect(d.debounceValue.value).toBe('c');
    expect(d.value.value).toBe('c');
  });

  it('with a longest wait follows at least that often while changes keep coming', () => {
    const d = useDebouncedValue(0, 300, 1000);
    const heard: number[] = [];
    d.debounceValue.subscribe((v) => heard.push(v));
    for (let i = 1; i <= 12; i++) {
      d.value.set(i);
      vi.advanceTimersByTime(200);
    }
    // Copies at 1000 ms (value 5) and 2000 ms (value 10); the delay never ran out in between.
    expect(heard).toEqual([0, 5, 10]);
    vi.advanceTimersByTime(300);
    expect(heard).toEqual([0, 5, 10, 12]);
  });

  it('flush copies at once and clears both timers', () => {
    const d = useDebouncedValue(1, 300, 500);
    const heard: number[] = [];
    d.debounceValue.subscribe((v) => heard.push(v));
    d.value.set(2);
    d.flush();
    expect(d.debounceValue.value).toBe(2);
    vi.advanceTimersByTime(1000);
    expect(heard).toEqual([1, 2]);
  });

  it('destroy clears the pending copy', () => {
    const d = useDebouncedValue(1, 300);
    d.value.set(2);
    d.destroy();
    vi.advanceTimersByTime(1000);
    expect(d.debounceValue.value).toBe(1);
  });
});
