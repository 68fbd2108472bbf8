import { describe, expect, it } from 'vitest';
import { placeMinMaxLabels } from './minMax';

// Every character measures 10 px.
const measure = (t: string) => t.length * 10;
const pts = (...xs: number[]) => xs.map((x, i) => ({ x, y: 100 + i }));

describe('min/max labels', () => {
  it.each([
    ['the last minimum and maximum, below and above their points', [5, 1, 9, 1, 9], pts(50, 60, 70, 80, 90), 200,
      [{ text: '1', x: 80, y: 103 + 15 }, { text: '9', x: 90, y: 104 - 6 }]],
    ['one label when all values are equal', [3, 3], pts(50, 60), 200, [{ text: '3', x: 60, y: 101 + 15 }]],
    ['kept inside x = 0', [1000, 2], pts(5, 100), 200, [{ text: '2', x: 100, y: 116 }, { text: '1000', x: 20, y: 94 }]],
    ['kept inside the right edge', [1, 2000], pts(100, 195), 200, [{ text: '1', x: 100, y: 115 }, { text: '2000', x: 180, y: 95 }]],
    ['nothing for no values', [], [], 200, []],
  ])('%s', (_name, values, points, right, labels) => {
    expect(placeMinMaxLabels(values, points, right, measure)).toEqual(labels);
  });

  it('writes the values through the formatter', () => {
    expect(placeMinMaxLabels([1500, 2500], pts(50, 60), 200, measure, (v) => `#${v}`).map((l) => l.text)).toEqual(['#1500', '#2500']);
  });
});
