import { describe, expect, it } from 'vitest';
import { formatBytes } from './bytes';
import { versionCore, widgetSizeClass } from './misc';
import { stepNumber } from '../controls/numberStepper';
import { onPriceGrid, priceTickDown, priceTickUp, tickSize } from './tickSize';

describe('tickSize', () => {
  it.each([
    // price, step when going down, step when going up
    [1, 1, 1],
    [199, 1, 1],
    [200, 1, 2],
    [201, 2, 2],
    [499, 2, 2],
    [500, 2, 5],
    [501, 5, 5],
    [1999, 5, 5],
    [2000, 5, 10],
    [2001, 10, 10],
    [4999, 10, 10],
    [5000, 10, 25],
    [5001, 25, 25],
    [100000, 25, 25],
  ])('at %s steps %s down and %s up', (price, down, up) => {
    expect(tickSize(price, false)).toBe(down);
    expect(tickSize(price, true)).toBe(up);
  });

  it.each([
    [200, 202, 199],
    [500, 505, 498],
    [2000, 2010, 1995],
    [5000, 5025, 4990],
  ])('a price on the bound %s moves to %s and %s', (price, upTo, downTo) => {
    expect(price + tickSize(price, true)).toBe(upTo);
    expect(price - tickSize(price, false)).toBe(downTo);
  });
});

describe('the price grid', () => {
  it.each([
    [1, true], [199, true], [200, true], [201, false], [202, true], [500, true], [503, false], [505, true],
    [1003, false], [1005, true], [2000, true], [2005, false], [2010, true], [5000, true], [5010, false], [5025, true],
    [1000.5, false], [0.5, false], [0, false], [-5, false], [Number.NaN, false],
  ])('%s is on the grid: %s', (price, want) => {
    expect(onPriceGrid(price)).toBe(want);
  });

  it.each([
    // price, a step up, a step down: on the grid a tick of the band, off it the way to the grid
    [1000, 1005, 995],
    [1003, 1005, 1000],
    [1000.5, 1005, 1000],
    [2003, 2010, 2000],
    [201, 202, 200],
    [5010, 5025, 5000],
    [199.5, 200, 199],
    [0.5, 1, 0],
  ])('from %s a step goes up to %s and down to %s', (price, up, down) => {
    expect(stepNumber(price, priceTickUp, 'up', 0)).toBe(up);
    expect(stepNumber(price, priceTickDown, 'down', 0)).toBe(down);
  });
});

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [-5, '0 B'],
    [Number.NaN, '0 B'],
    [Number.POSITIVE_INFINITY, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [102400, '100 KB'],
    [1048576, '1 MB'],
    [1572864, '1.5 MB'],
    [1024 ** 3, '1 GB'],
    [1024 ** 7, '1024 EB'],
  ])('%s gives %s', (bytes, text) => expect(formatBytes(bytes)).toBe(text));

  it('uses the given decimals', () => expect(formatBytes(1100, 2)).toBe('1.07 KB'));
});

describe('versionCore', () => {
  it.each([
    ['2.1.0-rc.1', '2.1.0'],
    ['1.0.0', '1.0.0'],
    ['3.0.0-beta-2', '3.0.0'],
  ])('%s gives %s', (version, core) => expect(versionCore(version)).toBe(core));
  it('defaults to the build version', () => expect(versionCore()).toBe('1.0.0'));
});

describe('widgetSizeClass', () => {
  it.each([
    [undefined, 'lg'],
    [381, 'lg'],
    [380, 'md'],
    [321, 'md'],
    [320, 'sm'],
    [300, 'sm'],
    [299, 'xs'],
  ])('%s gives %s', (width, size) => expect(widgetSizeClass(width)).toBe(size));
});
