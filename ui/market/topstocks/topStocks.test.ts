import { describe, expect, it } from 'vitest';
import { buildQuery } from '../../session/api/apiRequest';
import { changeText, chooseMode, historyQuery, initialChoice, tabsFor, todayQuery, workingDate, type TopStocksChoice, type TopStocksMode } from './topStocks';

describe('the top stocks dialog', () => {
  it.each([
    { from: 'net', to: 'history', tab: 'total' },
    { from: 'gross', to: 'history', tab: 'total' },
    { from: 'total', to: 'history', tab: 'total' },
    { from: 'total', to: '', tab: 'total' },
    { from: 'gross', to: '', tab: 'gross' },
  ] as const)('switching from $from to mode "$to" selects $tab', ({ from, to, tab }) => {
    expect(chooseMode({ ...initialChoice(), tab: from }, to as TopStocksMode).tab).toBe(tab);
  });

  it('offers Net and Gross in Intra Day only', () => {
    expect(tabsFor('').map((t) => t.label)).toEqual(['Net', 'Gross', 'Total']);
    expect(tabsFor('history').map((t) => t.label)).toEqual(['Total']);
  });

  it('asks Intra Day with the market chosen in History, and "All Market" sends no market', () => {
    let choice: TopStocksChoice = initialChoice();
    expect(buildQuery({ ...todayQuery(0, choice) })).toBe('p=0&s=50&tab=net&market=RG');
    choice = chooseMode(choice, 'history');
    choice = { ...choice, market: 'NG' };
    choice = chooseMode(choice, '');
    expect(buildQuery({ ...todayQuery(2, choice) })).toBe('p=2&s=50&tab=total&market=NG');
    expect(buildQuery(historyQuery(0, '', '2026-12-16', '2026-12-16'))).toBe('p=0&s=50&start=2026-12-16&end=2026-12-16');
  });

  it.each([
    { curr: 1050, change: 50, text: '(+5.00%)' },
    { curr: 950, change: -50, text: '(-5.00%)' },
    { curr: 100, change: 0, text: '(0.00%)' },
    // No previous price: never a division by zero.
    { curr: 40, change: 40, text: '(0.00%)' },
    { curr: Number.NaN, change: 5, text: '(0.00%)' },
  ])('a side at $curr changed by $change reads $text', ({ curr, change, text }) => {
    expect(changeText({ curr, change })).toBe(text);
  });

  it('dates the day: today on a trading day, else the last one', () => {
    const now = new Date(2026, 11, 19);
    expect(workingDate({ today: true, prev: '2026-12-18' }, now)).toBe(now);
    expect(workingDate({ today: false, prev: '2026-12-18' }, now)).toBe('2026-12-18');
    expect(workingDate({ today: '2026-12-19', prev: '2026-12-18' }, now)).toBe('2026-12-19');
  });
});
