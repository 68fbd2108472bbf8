import { describe, expect, it } from 'vitest';
import {
  applyRealizedPage,
  cursorAtEnd,
  initialRealized,
  realizedDetailText,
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
  it('ends the paging on a short page', () => {
    const cases = [
      { size: REALIZED_PAGE_SIZE, more: true },
      { size: REALIZED_PAGE_SIZE - 1, more: false },
    ];
    for (const c of cases) {
      const page = [group('2026-12'), ...Array.from({ length: c.size - 1 }, () => detail('2026-12'))];
      const s = applyRealizedPage(initialRealized(), page);
      expect(s.more, `${c.size} rows`).toBe(c.more);
      expect(cursorAtEnd(s, false)).toBe(c.more ? page[page.length - 1].createdAt : undefined);
      expect(cursorAtEnd(s, true)).toBeUndefined();
    }
  });

  it('passes over rows that are not objects in a garbled page', () => {
    const page = [null, group('2026-12'), 7, detail('2026-12', 'AAAA')] as unknown as RealizedGainLossRow[];
    expect(shown(applyRealizedPage(initialRealized(), page))).toEqual(['2026-12', 'AAAA']);
  });

  it('hides a collapsed month and pages on after its hidden rows', () => {
    const dec = group('2026-12');
    let s = applyRealizedPage(initialRealized(), [dec, detail('2026-12', 'AAAA'), detail('2026-12', 'BBBB')]);
    s = toggleRealizedGroup(s, '2026-12');
    expect(shown(s)).toEqual(['2026-12']);
    // The month's row now carries the last hidden row's key, so scrolling to the end continues after it.
    expect(cursorAtEnd({ ...s, more: true }, false)).toBe(s.hidden['2026-12'][1].createdAt);

    // A page that only adds to the collapsed month moves the cursor by itself.
    const late = detail('2026-12', 'CCCC');
    s = applyRealizedPage({ ...s, cursor: 'x' }, [late]);
    expect(shown(s)).toEqual(['2026-12']);
    expect(s.cursor).toBe(late.createdAt);

    // A page with a shown row leaves the cursor to the scrolling.
    s = applyRealizedPage(s, [detail('2026-12', 'DDDD'), group('2026-11'), detail('2026-11', 'EEEE')]);
    expect(s.cursor).toBe(late.createdAt);
    expect(shown(s)).toEqual(['2026-12', '2026-11', 'EEEE']);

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
