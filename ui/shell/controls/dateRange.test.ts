import { flushSync, mount, unmount } from 'svelte';
import { writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isoDate, lastWorkingDay, localDate, presetRange } from './dateRange';
import Harness from './DateRangeHarness.test-view.svelte';
import { connectSessionGate, type WorkingDayFacts } from './sessionGate';

const TRADING: WorkingDayFacts = { today: true, prev: '2026-12-15' };
const HOLIDAY: WorkingDayFacts = { today: false, prev: '2026-12-11' };
const at = (text: string) => new Date(text);

describe('the last working day', () => {
  it.each([
    ['16:59 on a trading day: the trading day before', '2026-12-16T16:59:59', TRADING, '2026-12-15'],
    ['17:00 on a trading day: today', '2026-12-16T17:00:00', TRADING, '2026-12-16'],
    ['late on a trading day: today', '2026-12-16T23:59:00', TRADING, '2026-12-16'],
    ['a non-trading day, morning', '2026-12-13T09:00:00', HOLIDAY, '2026-12-11'],
    ['a non-trading day, evening', '2026-12-13T20:00:00', HOLIDAY, '2026-12-11'],
    ['no facts at all', '2026-12-16T20:00:00', null, ''],
    ['facts without a previous day', '2026-12-16T10:00:00', { today: true, prev: undefined as unknown as string }, ''],
  ])('%s', (_, now, facts, expected) => {
    expect(lastWorkingDay(at(now), facts)).toBe(expected);
    expect(presetRange(true, at(now), facts)).toEqual([expected, expected]);
  });

  it('the year so far runs from 1 January to today', () => {
    expect(presetRange('ytd', at('2026-12-16T08:00:00'), TRADING)).toEqual(['2026-01-01', '2026-12-16']);
    expect(presetRange('ytd', at('2027-01-01T00:00:00'), TRADING)).toEqual(['2027-01-01', '2027-01-01']);
  });

  it('dates are local calendar dates both ways; impossible ones are none', () => {
    expect(isoDate(new Date(2024, 1, 29))).toBe('2024-02-29');
    expect(localDate('2024-02-29')?.getDate()).toBe(29);
    for (const bad of ['', '2025-02-29', '2026-13-01', '2026-1-1', 'x', null, undefined]) expect(localDate(bad)).toBeUndefined();
  });
});

describe('DateRangePicker', () => {
  let view: ReturnType<typeof mount> | undefined;
  let disconnect: (() => void) | undefined;

  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(at('2026-12-16T10:00:00'));
    disconnect = connectSessionGate({
      privileges: writable([]),
      hasTradingSession: writable(false),
      requestTradeLogin: () => {},
      workingDay: writable(TRADING),
    });
  });
  afterEach(async () => {
    if (view) await unmount(view);
    view = undefined;
    disconnect?.();
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  function render(props: Record<string, unknown>) {
    const changes: Array<[string, string]> = [];
    const target = document.createElement('div');
    document.body.appendChild(target);
    view = mount(Harness, { target, props: { onChange: (s: string, e: string) => changes.push([s, e]), ...props } });
    flushSync();
    return { target, changes };
  }
  const pick = (target: HTMLElement, label: string, value: string) => {
    const input = target.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`)!;
    input.value = value;
    input.dispatchEvent(new Event('change', { bubbles: true }));
    flushSync();
  };

  it('shows the preset at once, tells onInit, and hands the dates on 300 ms later', () => {
    const onInit = vi.fn();
    const { target, changes } = render({ init: true, onInit });
    expect(onInit).toHaveBeenCalledWith('2026-12-15', '2026-12-15');
    expect(target.querySelector('[data-testid="date-range-start"]')!.getAttribute('data-value')).toBe('2026-12-15');
    expect(changes.at(-1)).toEqual(['', '']);
    vi.advanceTimersByTime(299);
    flushSync();
    expect(changes.at(-1)).toEqual(['', '']);
    vi.advanceTimersByTime(1);
    flushSync();
    expect(changes.at(-1)).toEqual(['2026-12-15', '2026-12-15']);
  });

  it('two start dates within 300 ms reach the owner once, with the second date', () => {
    const { target, changes } = render({ init: true });
    vi.advanceTimersByTime(300);
    flushSync();
    const before = changes.length;
    pick(target, 'Start date', '2026-12-01');
    vi.advanceTimersByTime(200);
    pick(target, 'Start date', '2026-12-03');
    vi.advanceTimersByTime(299);
    flushSync();
    expect(changes.length).toBe(before);
    vi.advanceTimersByTime(1);
    flushSync();
    expect(changes.slice(before)).toEqual([['2026-12-03', '2026-12-15']]);
  });

  it('each date has its own wait', () => {
    const { target, changes } = render({ init: true });
    vi.advanceTimersByTime(300);
    pick(target, 'Start date', '2026-12-01');
    vi.advanceTimersByTime(250);
    pick(target, 'End date', '2026-12-10');
    vi.advanceTimersByTime(50);
    flushSync();
    expect(changes.at(-1)).toEqual(['2026-12-01', '2026-12-15']);
    vi.advanceTimersByTime(250);
    flushSync();
    expect(changes.at(-1)).toEqual(['2026-12-01', '2026-12-10']);
  });

  it('shows the placeholder until a date is set, the dates in the Indonesian form after, and bounds each input by the other', () => {
    const { target } = render({});
    const start = target.querySelector('[data-testid="date-range-start"]')!;
    expect(start.textContent).toBe('__ __  ____');
    pick(target, 'Start date', '2026-12-01');
    pick(target, 'End date', '2026-12-10');
    expect(start.textContent).toBe(new Intl.DateTimeFormat('id-ID', { day: '2-digit', month: 'short', year: 'numeric' }).format(new Date(2026, 11, 1)));
    expect(target.querySelector<HTMLInputElement>('input[aria-label="Start date"]')!.max).toBe('2026-12-10');
    expect(target.querySelector<HTMLInputElement>('input[aria-label="End date"]')!.min).toBe('2026-12-01');
    pick(target, 'Start date', '');
    expect(start.getAttribute('data-value')).toBe('2026-12-01');
  });
});
