import { describe, expect, it } from 'vitest';
import type { LivePrice } from '../../stream/parse/price';
import type { Position } from '../../trading/positions/types';
import { portfolioPageTotals, positionsSplit } from './totals';

const position = (code: string, total: number, avgPrice: number, price: number, companyPrice?: number): Position => ({
  code,
  total,
  available: total,
  avgPrice,
  price,
  ...(companyPrice === undefined ? {} : { company: { code, name: code, price: { current: companyPrice } } as unknown as Position['company'] }),
});
const live = (code: string, current: number) => ({ code, current }) as LivePrice;

describe('the portfolio page totals', () => {
  it.each([
    {
      name: 'live price first, then the company price, then the position price',
      positions: [position('AAAA', 100, 1000, 900, 950), position('BBBB', 200, 500, 450, 480), position('CCCC', 300, 100, 120)],
      prices: { AAAA: live('AAAA', 1100) },
      cash: 1_000_000,
      // 100 x 1100 + 200 x 480 + 300 x 120 against 100 x 1000 + 200 x 500 + 300 x 100
      want: { sharesValue: 230_000, marketValue: 242_000, equity: 1_242_000, unrealized: 12_000, unrealizedP: (12_000 / 230_000) * 100 },
    },
    {
      name: 'unknown cash counts as 0',
      positions: [position('AAAA', 100, 1000, 800)],
      prices: {},
      cash: undefined,
      want: { sharesValue: 100_000, marketValue: 80_000, equity: 80_000, unrealized: -20_000, unrealizedP: -20 },
    },
    {
      name: 'no shares value, no percentage',
      positions: [position('AAAA', 100, 0, 800)],
      prices: {},
      cash: 5,
      want: { sharesValue: 0, marketValue: 80_000, equity: 80_005, unrealized: 80_000, unrealizedP: 0 },
    },
    { name: 'nothing held', positions: [], prices: {}, cash: 7, want: { sharesValue: 0, marketValue: 0, equity: 7, unrealized: 0, unrealizedP: 0 } },
  ])('$name', ({ positions, prices, cash, want }) => {
    const got = portfolioPageTotals(positions, prices, cash);
    for (const [k, v] of Object.entries(want)) expect(got[k as keyof typeof got], k).toBeCloseTo(v, 6);
  });

  it.each([
    { width: 1500, summary: true, orders: true, split: false },
    { width: 1500, summary: true, orders: false, split: true },
    { width: 1500, summary: false, orders: true, split: false },
    { width: 1550, summary: false, orders: false, split: true },
    { width: 1600, summary: true, orders: true, split: false },
    { width: 1600, summary: false, orders: true, split: true },
    { width: 1600, summary: true, orders: false, split: true },
  ])('at $width px with summary $summary and orders $orders the table splits: $split', ({ width, summary, orders, split }) => {
    expect(positionsSplit(width, summary, orders)).toBe(split);
  });
});
