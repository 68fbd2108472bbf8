import { describe, expect, it } from 'vitest';
import { ideaBadge, ideaDays, lastPrice, levelCells } from './pivotRules';

describe('levels against the last price', () => {
  it('S1 950 under 1,000 is red at -5.00%, R1 1,080 green at +8.00%', () => {
    const [s1] = levelCells('S', [950], 1000);
    const [r1] = levelCells('R', [1080], 1000);
    expect(s1).toEqual({ label: 'S1', level: 950, percent: '(-5.00%)', tone: 'text-error' });
    expect(r1).toEqual({ label: 'R1', level: 1080, percent: '(+8.00%)', tone: 'text-success' });
  });

  it.each([
    ['a support above the price keeps the neutral colour', 'S', [1050], 1000, '(+5.00%)', ''],
    ['a resistance below the price keeps the neutral colour', 'R', [990], 1000, '(-1.00%)', ''],
    ['without a price every percentage reads 0.00%', 'S', [950], 0, '(0.00%)', ''],
  ] as const)('%s', (_, kind, levels, last, percent, tone) => {
    expect(levelCells(kind, levels, last)[0]).toMatchObject({ percent, tone });
  });

  it('two supports leave S3 with its label only', () => {
    const cells = levelCells('S', [950, 900], 1000);
    expect(cells.map((c) => c.label)).toEqual(['S1', 'S2', 'S3']);
    expect(cells[2]).toEqual({ label: 'S3', level: undefined, percent: '', tone: '' });
    expect(levelCells('R', 'garbage', 1000).every((c) => c.level === undefined)).toBe(true);
  });

  it('the price is live, else the record, else 0', () => {
    expect(lastPrice(1010, 1000)).toBe(1010);
    expect(lastPrice(undefined, 1000)).toBe(1000);
    expect(lastPrice(undefined, undefined)).toBe(0);
  });
});

describe('trading idea periods and badges', () => {
  const idea = { startedAt: new Date(2026, 2, 1).toISOString(), expiredAt: new Date(2026, 2, 31).toISOString() };
  it.each([
    ['on the first day', new Date(2026, 2, 1, 10), 30],
    ['on 30 March', new Date(2026, 2, 30, 23, 59), 1],
    ['on 2 April, after the end', new Date(2026, 3, 2, 9), 0],
  ])('1 to 31 March is 30 days; %s', (_, now, left) => {
    expect(ideaDays(idea, now)).toEqual({ days: 30, left });
  });

  it('unreadable dates count as 0 days', () => expect(ideaDays({ startedAt: 'x', expiredAt: '' }, new Date(2026, 11, 16))).toEqual({ days: 0, left: 0 }));

  it.each([
    ['STOPLOSS', false, 'Stop Loss Reached'],
    ['STOPLOSS', true, 'Stop Loss Reached'],
    ['TARGET', true, 'Target Achieved'],
    ['ONGOING', true, 'Expired'],
    ['ONGOING', false, 'Ongoing'],
    ['', false, 'Ongoing'],
  ])('status %s, expired %s: %s', (status, expired, text) => expect(ideaBadge({ status, expired }).text).toBe(text));
});
