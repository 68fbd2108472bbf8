import { describe, expect, it } from 'vitest';
import { THEME_PALETTES } from '../../shell/theme/palettes';
import { formatNumber } from '../../shell/format/number';
import { lineColor, previousClose, suggestedBounds, tooltipColor, tooltipLine } from './miniChart';

const two = (v: number) => formatNumber(v, 2, 2);

describe('mini price chart rules', () => {
  it.each([
    ['no last price', undefined, 50, 0],
    ['a zero last price', 0, 50, 0],
    ['no change', 1000, undefined, 1000],
    ['a rise', 1050, 50, 1000],
    ['an index whose value and change differ in the last binary digit', 7267.0743, 32.5043, 7234.57],
  ])('previous close with %s', (_n, current, change, prev) => expect(previousClose(current, change)).toBe(prev));

  it.each([
    // y, previous close, formatter, line, colour
    [1200, 0, undefined, '0', '#fff'],
    [1000, 1000, undefined, '1,000  0 (0.00%)', '#fff'],
    [1050, 1000, undefined, '1,050  +50 (+5.00%)', 'rgba(81,250,123)'],
    [987, 1000, undefined, '987  -13 (-1.30%)', 'rgba(255,85,85)'],
    [7012.5, 7000, two, '7,012.50  +12.50 (+0.18%)', 'rgba(81,250,123)'],
    [6993, 7000, two, '6,993.00  -7.00 (-0.10%)', 'rgba(255,85,85)'],
  ])('a price of %s against %s', (y, prev, formatter, line, color) => {
    expect(tooltipLine(y, prev, formatter)).toBe(line);
    expect(tooltipColor(y, prev)).toBe(color);
  });

  it('draws red only below the previous close, green with no last price', () => {
    const p = THEME_PALETTES.dark;
    expect(lineColor(p, 990, previousClose(990, -10))).toBe(p.error);
    expect(lineColor(p, 1000, previousClose(1000, 0))).toBe(p.success);
    expect(lineColor(p, undefined, previousClose(undefined, 5))).toBe(p.success);
  });

  it('centres the reference line of an empty chart, and suggests nothing otherwise', () => {
    expect(suggestedBounds(0, 1000)).toEqual({ suggestedMax: 1500, suggestedMin: 500 });
    expect(suggestedBounds(3, 1000)).toEqual({});
    expect(suggestedBounds(0, 0)).toEqual({});
  });
});
