import { describe, expect, it } from 'vitest';
import {
  applyRealizedPage,
  initialRealized,
  onlyHidden,
  readRealizedRows,
  realizedDetailText,
  realizedHasMore,
  REALIZED_PAGE_SIZE,
  toggleRealizedGroup,
  type RealizedState,
} from './realizedList';
import type { RealizedGainLossRow } from './types';

let clock = 10_000;
const group = (month: string): RealizedGainLossRow => ({ group: month, source: 'trade', profit: 0, date: `${month}-01`, createdAt: String(clock--) });
const detail = (month: string, code = 'BBCA', extra: Partial<RealizedGainLossRow> = {}): RealizedGainLossRow => ({
  group: month,
  code,
  source: 'trade',
  profit: 100,
  profitP: 1,
  date: `${month}-15`,
  createdAt: String(clock--),
  ...extra,
});
const shown = (s: RealizedState) => s.rows.map((r) => r.code ?? r.group);

describe('realized gain and loss by month', () => {
  it('ends the paging on a short page; rows that are not objects count toward a full one', () => {
    const full = [null, group('2026-12'), ...Array.from({ length: REALIZED_PAGE_SIZE - 2 }, () => detail('2026-12'))];
    expect(realizedHasMore(full)).toBe(true);
    expect(realizedHasMore(full.slice(1))).toBe(false);
    expect(realizedHasMore({ data: full })).toBe(false);
  });

  it('passes over rows that are not objects in a garbled page', () => {
    const page = [null, group('2026-12'), 7, detail('2026-12', 'AAAA')] as unknown as RealizedGainLossRow[];
    expect(shown(applyRealizedPage(initialRealized(), readRealizedRows(page)))).toEqual(['2026-12', 'AAAA']);
    expect(shown(applyRealizedPage(initialRealized(), page))).toEqual(['2026-12', 'AAAA']);
  });

  it('hides a collapsed month, also the rows that come for it later, and tells a page that showed nothing', () => {
    const dec = group('2026-12');
    let s = applyRealizedPage(initialRealized(), [dec, detail('2026-12', 'AAAA'), detail('2026-12', 'BBBB')]);
    s = toggleRealizedGroup(s, '2026-12');
    expect(shown(s)).toEqual(['2026-12']);

    // A page that only adds to the collapsed month shows nothing new.
    let before = s;
    s = applyRealizedPage(s, [detail('2026-12', 'CCCC')]);
    expect(shown(s)).toEqual(['2026-12']);
    expect(onlyHidden(before, s)).toBe(true);

    before = s;
    s = applyRealizedPage(s, [detail('2026-12', 'DDDD'), group('2026-11'), detail('2026-11', 'EEEE')]);
    expect(onlyHidden(before, s)).toBe(false);
    expect(shown(s)).toEqual(['2026-12', '2026-11', 'EEEE']);
    expect(onlyHidden(s, applyRealizedPage(s, []))).toBe(false);

    // Opening puts every hidden row, the late ones too, directly under the month.
    s = toggleRealizedGroup(s, '2026-12');
    expect(shown(s)).toEqual(['2026-12', 'AAAA', 'BBBB', 'CCCC', 'DDDD', '2026-11', 'EEEE']);
    expect(s.hidden).toEqual({});
  });

  it('collapses a month that sits between others', () => {
    let s = applyRealizedPage(initialRealized(), [group('2026-12'), detail('2026-12', 'A'), group('2026-11'), detail('2026-11', 'B'), detail('2026-11', 'C'), group('2026-10'), detail('2026-10', 'D')]);
    s = toggleRealizedGroup(s, '2026-11');
    expect(shown(s)).toEqual(['2026-12', 'A', '2026-11', '2026-10', 'D']);
    s = toggleRealizedGroup(s, '2026-11');
    expect(shown(s)).toEqual(['2026-12', 'A', '2026-11', 'B', 'C', '2026-10', 'D']);
  });

  it('writes trade and dividend rows', () => {
    const cases: { row: Partial<RealizedGainLossRow>; label: string; result: string }[] = [
      { row: { code: 'ABCD', source: 'dividen', profit: 1500, profitP: 0 }, label: 'DIVIDEND ABCD', result: '+1,500.00' },
      { row: { code: 'ABCD', source: 'dividen', profit: 1500, profitP: 3 }, label: 'DIVIDEND ABCD', result: '+1,500.00' },
      { row: { code: 'BBCA', source: 'trade', profit: 2500.5, profitP: 1.234 }, label: 'BBCA', result: '(+1.23%) +2,500.50' },
      { row: { code: 'BBCA', source: 'trade', profit: -20, profitP: -0.5 }, label: 'BBCA', result: '(-0.50%) -20.00' },
      { row: { code: 'BBCA', source: 'trade', profit: 0, profitP: 0 }, label: 'BBCA', result: '0.00' },
    ];
    for (const c of cases) expect(realizedDetailText(detail('2026-12', c.row.code, c.row))).toEqual({ label: c.label, result: c.result });
  });
});
