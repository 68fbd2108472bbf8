import { describe, expect, it } from 'vitest';
import { deltaText, levelRows, longTrendName, maDelta, middayFigure, middayTotals, needlePoint, shownText, sideNet, signClass, totalClass } from './trendRules';

describe('trend gauge', () => {
  it.each([
    [0, { x: 20, y: 100 }],
    [50, { x: 100, y: 20 }],
    [100, { x: 180, y: 100 }],
    [150, { x: 180, y: 100 }],
    [-20, { x: 20, y: 100 }],
    [undefined, { x: 100, y: 20 }],
    [Number.NaN, { x: 100, y: 20 }],
    [25, { x: 43.431, y: 43.431 }],
  ])('puts the needle for %s at %o', (percent, point) => {
    expect(needlePoint(percent)).toEqual(point);
  });

  it.each([
    [1000, 990, '10', 'text-success'],
    [1000, 1000, '-', ''],
    [1000, 1012.345, '-12.35', 'text-error'],
    [1000, undefined, '-', ''],
    [undefined, 990, '-', ''],
  ])('price %s against average %s reads %s', (price, ma, text, cls) => {
    const d = maDelta(price, ma);
    expect(deltaText(d)).toBe(text);
    expect(signClass(d)).toBe(cls);
  });

  it.each([
    ['Strong Bullish', 'Strong Bullish', false],
    ['Minor Bearish Reversal Potential', 'Minor Bearish Reversal Potential', true],
    ['', '-', false],
    [undefined, '-', false],
    [42, '-', false],
    [{ name: 'x' }, '-', false],
  ])('the trend name %j reads %j (small type %s)', (name, text, small) => {
    expect([shownText(name), longTrendName(name)]).toEqual([text, small]);
  });

  it('pairs the levels from the third inwards and dashes what is missing', () => {
    expect(levelRows({ supports: [90, 80, 70], resistances: [110, 120] })).toEqual([
      { support: 'S3', supportPrice: '70', resistance: 'R3', resistancePrice: '-' },
      { support: 'S2', supportPrice: '80', resistance: 'R2', resistancePrice: '120' },
      { support: 'S1', supportPrice: '90', resistance: 'R1', resistancePrice: '110' },
    ]);
    expect(levelRows(undefined).map((r) => r.supportPrice + r.resistancePrice)).toEqual(['--', '--', '--']);
  });
});

describe('midday activity', () => {
  it('nets the totals and counts missing figures as 0', () => {
    const t = middayTotals({ foreignBuyVal: 1_500_000_000, foreignSellVal: 2_000_000_000, foreignBuyVol: 300 });
    expect(t.val.net).toBe(-500_000_000);
    expect(middayFigure(t.val.net)).toBe('-500.00 M');
    expect(totalClass('net', t.val.net)).toBe('text-error');
    expect(t.vol).toEqual({ buy: 300, sell: 0, net: 300 });
    expect(middayFigure(t.vol.sell)).toBe('-');
    expect(middayTotals(undefined).val.net).toBe(0);
  });

  it.each([
    ['buy', 1_500_000_000, '1.50 B', 'text-success'],
    ['sell', 1_500_000_000, '1.50 B', 'text-error'],
    ['sell', 0, '-', ''],
    ['net', 2_000_000, '2.00 M', 'text-success'],
  ] as const)('a %s total of %s reads %s', (kind, n, text, cls) => {
    expect(middayFigure(n)).toBe(text);
    expect(totalClass(kind, n)).toBe(cls);
  });

  it.each([
    ['sell', 2_000_000, '-2.00 M', 'text-error'],
    ['buy', 2_000_000, '2.00 M', 'text-success'],
    ['buy', undefined, '-', ''],
    ['sell', 0, '-', ''],
  ] as const)('a %s-side net of %s reads %s', (side, n, text, cls) => {
    expect(sideNet(side, n)).toEqual({ text, cls });
  });
});
