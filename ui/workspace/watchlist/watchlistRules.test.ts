import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushPendingWork } from '../../shell/lifecycle';
import { changedCodes, chooseOpenList, createSortSaver, parseSort, toggleCode } from './watchlistRules';
import type { Watchlist } from './types';

const lists = (...ids: string[]): Watchlist[] => ids.map((id) => ({ id, name: id, sortBy: '', userId: 1 }));

describe('choosing the open list', () => {
  it.each([
    { open: 'portfolio', lists: undefined, trading: false, shown: '', kept: 'portfolio' },
    { open: 'portfolio', lists: lists('A', 'B'), trading: false, shown: '', kept: 'portfolio' },
    { open: 'portfolio', lists: lists('A', 'portfolio'), trading: true, shown: 'portfolio', kept: 'portfolio' },
    { open: 'portfolio', lists: lists('A', 'B'), trading: true, shown: 'portfolio', kept: 'portfolio' },
    { open: 'B', lists: undefined, trading: false, shown: 'B', kept: 'B' },
    { open: 'B', lists: lists('A', 'B'), trading: false, shown: 'B', kept: 'B' },
    { open: 'gone', lists: lists('A', 'B'), trading: false, shown: 'A', kept: 'A' },
    { open: '', lists: lists('B'), trading: false, shown: 'B', kept: 'B' },
    { open: 'X', lists: [], trading: false, shown: 'X', kept: 'X' },
  ])('$open with $lists.length lists (trading $trading) shows "$shown" and keeps "$kept"', ({ open, lists: l, trading, shown, kept }) => {
    expect(chooseOpenList(open, l, trading)).toEqual({ shown, kept });
  });
});

describe('company editor', () => {
  it('adding and then removing the same company reports nothing; a real change reports the new order', () => {
    const start = ['BBCA', 'TLKM'];
    expect(changedCodes(start, toggleCode(toggleCode(start, 'ASII'), 'ASII'))).toBeUndefined();
    expect(changedCodes(start, toggleCode(start, 'BBCA'))).toEqual(['TLKM']);
    expect(changedCodes(start, toggleCode(start, 'ASII'))).toEqual(['BBCA', 'TLKM', 'ASII']);
  });
});

describe('sort menu saving', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('reads the saved value, alphabet ascending when empty', () => {
    expect(parseSort('')).toEqual({ field: 'alphabet', asc: true });
    expect(parseSort('change_desc')).toEqual({ field: 'change', asc: false });
    expect(createSortSaver('', () => {}).saved).toBe('alphabet_asc');
  });

  it('several changes within 500 ms save once, the last one', () => {
    const onsave = vi.fn();
    const saver = createSortSaver('', onsave);
    saver.change('change_asc');
    vi.advanceTimersByTime(300);
    saver.change('change_desc');
    vi.advanceTimersByTime(499);
    expect(onsave).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onsave.mock.calls).toEqual([['change_desc']]);
    expect(saver.saved).toBe('change_desc');
  });

  it('a sort chosen and the page gone within 500 ms is sent by the flush, which waits for its answer', async () => {
    let answer!: () => void;
    const onsave = vi.fn(() => new Promise<void>((resolve) => (answer = resolve)));
    const saver = createSortSaver('', onsave);
    saver.change('change_desc');
    vi.advanceTimersByTime(100);
    let done = false;
    const flushed = flushPendingWork().then(() => (done = true));
    expect(onsave.mock.calls).toEqual([['change_desc']]);
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    answer();
    await flushed;
    vi.advanceTimersByTime(1000);
    expect(onsave).toHaveBeenCalledTimes(1);
  });

  it('a change back to the saved value saves nothing; closing saves a waiting change at once', () => {
    const onsave = vi.fn();
    const saver = createSortSaver('alphabet_asc', onsave);
    saver.change('alphabet_desc');
    saver.change('alphabet_asc');
    vi.advanceTimersByTime(1000);
    expect(onsave).not.toHaveBeenCalled();
    saver.change('change_asc');
    vi.advanceTimersByTime(100);
    saver.flush();
    expect(onsave.mock.calls).toEqual([['change_asc']]);
    vi.advanceTimersByTime(1000);
    expect(onsave).toHaveBeenCalledTimes(1);
    saver.change('change_desc');
    saver.reset('alphabet_desc');
    expect(onsave.mock.calls.at(-1)).toEqual(['change_desc']);
    expect(saver.saved).toBe('alphabet_desc');
  });
});
