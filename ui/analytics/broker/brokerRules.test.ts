import { describe, expect, it } from 'vitest';
import { actionRateOf, brokerTypeClass, foreignFigures, gaugeMarkerLeft, summaryPairs } from './brokerRules';
import type { BrokerSummaryRow } from './types';

const row = (code: string): BrokerSummaryRow => ({ code, type: 'D', val: 1, vol: 1, avg: 1 });

describe('broker rules', () => {
  it.each([
    ['D', 'text-domestic'],
    ['F', 'text-foreign'],
    ['B', 'text-bumn'],
    ['X', 'text-bumn'],
    ['', ''],
    [undefined, ''],
    [null, ''],
  ])('type %s colours the code %s', (type, cls) => expect(brokerTypeClass(type)).toBe(cls));

  it('pairs the n-th buyer with the n-th seller over the longer list', () => {
    const pairs = summaryPairs({ buys: 'ABCDE'.split('').map(row), sells: 'FGHIJKLM'.split('').map(row) });
    expect(pairs).toHaveLength(8);
    expect(pairs.slice(5).every((p) => p.buy === undefined && !!p.sell)).toBe(true);
    expect(pairs[0]).toEqual({ buy: row('A'), sell: row('F') });
    expect(summaryPairs({ buys: null as never, sells: undefined as never })).toEqual([]);
  });

  it.each([
    [0, 0],
    [1, 197],
    [0.5, 98.5],
    [undefined, 98.5],
    [Number.NaN, 98.5],
    [7, 197],
  ])('actionRate %s puts the marker at %s px on a 200 px bar', (rate, left) => {
    expect(gaugeMarkerLeft(200, actionRateOf({ buys: [], sells: [], actionRate: rate }))).toBeCloseTo(left);
  });

  it('foreign figures count absent values as 0', () => {
    expect(foreignFigures({ buys: [], sells: [], foreign: { foreignBuyVal: 5e9 } })).toEqual({ buy: 5e9, sell: 0, net: 5e9 });
    expect(foreignFigures(null)).toEqual({ buy: 0, sell: 0, net: 0 });
  });
});
