import { describe, expect, it, vi } from 'vitest';
import { computeListWindow, createEndReachedTracker, scrollOffsetFor, uniqueKeys, visibleRowCount } from './virtualList';

describe('virtual list windowing', () => {
  it('draws 3 rows and 6 placeholders for 3 items in a 300 px box of 40 px rows, without scrolling', () => {
    const w = computeListWindow({ scrollTop: 0, viewportHeight: 300, itemHeight: 40, itemCount: 3 });
    expect(w).toMatchObject({ visibleCount: 9, first: 0, drawn: 3, placeholders: 6, scrollable: false, atEnd: true });
  });

  it.each([
    { scrollTop: 0, first: 0, drawn: 9, offset: 0, atEnd: false },
    { scrollTop: 39, first: 0, drawn: 9, offset: 0, atEnd: false },
    { scrollTop: 40, first: 1, drawn: 9, offset: 40, atEnd: false },
    { scrollTop: 3700, first: 92, drawn: 8, offset: 3680, atEnd: true },
  ])('100 items scrolled to $scrollTop draw from $first', ({ scrollTop, first, drawn, offset, atEnd }) => {
    const w = computeListWindow({ scrollTop, viewportHeight: 300, itemHeight: 40, itemCount: 100 });
    expect(w).toMatchObject({ first, drawn, offset, atEnd, totalHeight: 4000, placeholders: 0, scrollable: true });
  });

  it.each([
    [300, 40, 9],
    [320, 40, 9],
    [321, 40, 10],
    [0, 40, 1],
  ])('visible rows of %i px at %i px a row: %i', (h, row, count) => {
    expect(visibleRowCount(h, row)).toBe(count);
  });

  it('an empty list draws nothing and is not at its end', () => {
    const w = computeListWindow({ scrollTop: 0, viewportHeight: 100, itemHeight: 20, itemCount: 0 });
    expect(w).toMatchObject({ drawn: 0, atEnd: false, placeholders: 6 });
  });

  it('reports the end once while it stays in view, and again after scrolling away and back', () => {
    const onEnd = vi.fn();
    const tracker = createEndReachedTracker(onEnd);
    const at = (scrollTop: number, itemCount = 100) =>
      tracker.update(computeListWindow({ scrollTop, viewportHeight: 300, itemHeight: 40, itemCount }).atEnd, itemCount);
    at(0);
    at(3700);
    at(3710);
    at(3720);
    expect(onEnd).toHaveBeenCalledTimes(1);
    at(2000);
    at(3700);
    expect(onEnd).toHaveBeenCalledTimes(2);
    // The list grows: the new end is reached again.
    at(3700, 150);
    at(5700, 150);
    expect(onEnd).toHaveBeenCalledTimes(3);
  });

  it('rows that fit the box report the end again for each page that arrives, and not for the same rows', () => {
    const onEnd = vi.fn();
    const tracker = createEndReachedTracker(onEnd);
    const fit = (itemCount: number) =>
      tracker.update(computeListWindow({ scrollTop: 0, viewportHeight: 1190, itemHeight: 132, itemCount }).atEnd, itemCount);
    fit(5);
    fit(5);
    expect(onEnd).toHaveBeenCalledTimes(1);
    // A page came: the end is still in view, so the next one is wanted.
    fit(8);
    expect(onEnd).toHaveBeenCalledTimes(2);
    // Rows folded away leave the end in view with fewer rows.
    fit(6);
    expect(onEnd).toHaveBeenCalledTimes(3);
    // A failed page changes nothing: no call again and again.
    fit(6);
    fit(6);
    expect(onEnd).toHaveBeenCalledTimes(3);
  });

  it.each([
    { name: 'distinct keys stay as they are', keys: ['a', 'b', 'c'], from: 0, unique: ['a', 'b', 'c'] },
    { name: 'a repeated key takes its position', keys: ['a', 'b', 'a', 'a'], from: 10, unique: ['a', 'b', 'a\u000012', 'a\u000013'] },
    { name: 'missing keys are told apart', keys: [undefined, undefined], from: 0, unique: ['undefined', 'undefined\u00001'] },
    { name: 'a made key that is already taken is not reused', keys: ['a\u00001', 'a', 'a'], from: 0, unique: ['a\u00001', 'a', 'a\u00002'] },
  ])('unique keys: $name', ({ keys, from, unique }) => {
    const got = uniqueKeys(keys, (k) => k, from);
    expect(got).toEqual(unique);
    expect(new Set(got).size).toBe(keys.length);
  });

  it.each([
    { position: undefined, expected: 10 * 40 - (150 - 20) },
    { position: 'center', expected: 400 - 130 },
    { position: 'bottom', expected: 400 - (300 - 40) },
    { position: 'top', expected: 400 },
  ])('scroll to row 10 at $position', ({ position, expected }) => {
    expect(scrollOffsetFor({ idx: 10, position }, 40, 300)).toBe(expected);
  });
});
