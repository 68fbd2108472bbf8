import { describe, expect, it } from 'vitest';
import { abbreviateNumber, findMaxMin, formatNumber, formatRupiah, parseNumberInput } from './number';

describe('formatNumber', () => {
  it.each([
    [[1234567], '1,234,567'],
    [[1234.5, 2, 0], '1,234.5'],
    [[1234.5, 2, 2], '1,234.50'],
    [[-0.5], '-1'],
    [[2.5], '3'],
    [[0.125, 2], '0.13'],
    [[1.005, 2], '1'],
    [[1.005, 2, 2], '1.00'],
    [[999.999, 2], '1,000'],
    [[0.1, 2, 1], '0.1'],
    [[5, 0, 2], '5.00'],
    [[-0.001, 2], '-0'],
    [[0], '0'],
    [[-0], '0'],
    [[-1234567.891, 2], '-1,234,567.89'],
    [[100, -3, -1], '100'],
    [[123, 0, 0], '123'],
    [[1e21], '1,000,000,000,000,000,000,000'],
    [[null], '-'],
    [[undefined], '-'],
    [[Number.NaN], '-'],
  ] as Array<[[number | null | undefined, number?, number?], string]>)('%j gives %s', ([n, max, min], text) => {
    expect(formatNumber(n, max, min)).toBe(text);
  });
});

describe('formatRupiah', () => {
  it.each([
    [null, '-'],
    [undefined, '-'],
    [0, 'Rp 0'],
    [-1500, '-Rp 1,500'],
    [2500000, 'Rp 2,500,000'],
  ])('%s gives %s', (n, text) => expect(formatRupiah(n)).toBe(text));

  it('passes the decimals on', () => expect(formatRupiah(1234.5, 2, 2)).toBe('Rp 1,234.50'));
});

describe('abbreviateNumber', () => {
  it.each([
    [[999], '999'],
    [[1500], '1.5 K'],
    [[-2500000], '-2.5 M'],
    [[-1500000], '-1.5 M'],
    [[1500, undefined, 2], '1.50 K'],
    [[1e12], '1,000 B'],
    [[1e12 + 1e10], '1.01 T'],
    [[2.5e12, 'B'], '2,500 B'],
    [[3e9], '3 B'],
    [[1000], '1 K'],
    [[12.345], '12.345'],
    [[null], '-'],
  ] as Array<[[number | null, 'B'?, number?], string]>)('%j gives %s', ([n, unit, min], text) => {
    expect(abbreviateNumber(n, unit, min)).toBe(text);
  });
});

describe('parseNumberInput', () => {
  it.each([
    ['1,500', {}, 1500],
    ['-5', {}, 5],
    ['', {}, 0],
    ['abc', {}, 0],
    ['.', {}, 0],
    ['1.2.3', {}, 1.2],
    ['12.50', {}, 12.5],
    ['900', { max: 500 }, 500],
    ['3', { min: 10 }, 10],
    ['', { min: 1 }, 1],
  ])('%s with %j gives %s', (text, limits, value) => expect(parseNumberInput(text, limits)).toBe(value));
});

describe('findMaxMin', () => {
  it('returns largest and smallest', () => expect(findMaxMin([3, -1, 7, 0])).toEqual([7, -1]));
  it('is empty for no numbers', () => expect(findMaxMin([])).toEqual([undefined, undefined]));
});
