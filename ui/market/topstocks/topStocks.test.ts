import { describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';
import { buildQuery } from '../../session/api/apiRequest';
import { createRankingPager } from './rankingPager';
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

type Row = { n: number };
type Answer = ApiResult<Row[]>;
const page = (from: number, n: number): Answer => ({ success: true, code: 200, message: '', data: Array.from({ length: n }, (_, i) => ({ n: from + i })) });
const rows = (...ns: number[]) => ns.map((n) => ({ n }));

describe('a ranking read a page at a time', () => {
  function setup() {
    const errors: string[] = [];
    const pending: { page: number; signal: AbortSignal; resolve: (a: Answer) => void }[] = [];
    const pager = createRankingPager<Row>(3, (m) => errors.push(m));
    const fetchPage = (p: number, signal: AbortSignal) => new Promise<Answer>((resolve) => pending.push({ page: p, signal, resolve }));
    return { pager, errors, pending, fetchPage, state: () => get(pager.state) };
  }
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it('appends full pages until a short one, asking one page at a time', async () => {
    const { pager, pending, fetchPage, state } = setup();
    pager.restart(fetchPage);
    pager.next(); // nothing held yet: no second request
    expect(pending.map((p) => p.page)).toEqual([0]);
    pending[0]!.resolve(page(0, 3));
    await settle();
    pager.next();
    pager.next(); // still loading
    expect(pending.map((p) => p.page)).toEqual([0, 1]);
    pending[1]!.resolve(page(3, 2));
    await settle();
    expect(state()).toEqual({ rows: rows(0, 1, 2, 3, 4), more: false, loading: false });
    pager.next();
    expect(pending).toHaveLength(2);
  });

  it('a restart drops the rows and the answer still on its way', async () => {
    const { pager, pending, fetchPage, state } = setup();
    pager.restart(fetchPage);
    pending[0]!.resolve(page(0, 3));
    await settle();
    pager.next();
    pager.restart(fetchPage);
    expect(pending[1]!.signal.aborted).toBe(true);
    expect(state().rows).toEqual([]);
    pending[1]!.resolve(page(100, 3));
    pending[2]!.resolve(page(7, 1));
    await settle();
    expect(state()).toEqual({ rows: rows(7), more: false, loading: false });
  });

  it('a failure keeps the rows and tells the message once; a cancelled one tells nothing', async () => {
    const { pager, pending, fetchPage, state, errors } = setup();
    pager.restart(fetchPage);
    pending[0]!.resolve(page(0, 3));
    await settle();
    pager.next();
    pending[1]!.resolve({ success: false, code: 500, message: 'Server busy', canceled: false });
    await settle();
    expect(state()).toEqual({ rows: rows(0, 1, 2), more: false, loading: false });
    pager.next();
    expect(pending).toHaveLength(2);
    pager.restart(fetchPage);
    pending[2]!.resolve({ success: false, code: 501, message: 'Request failed', canceled: true });
    await settle();
    expect(errors).toEqual(['Server busy']);
  });

  it('without a source (dates not set) asks nothing and shows nothing, also after one that held rows', async () => {
    const { pager, pending, fetchPage, state } = setup();
    const source = vi.fn(fetchPage);
    pager.restart(null);
    pager.next();
    expect(state()).toEqual({ rows: [], more: true, loading: false });

    pager.restart(source);
    pending[0]!.resolve(page(0, 3));
    await settle();
    pager.restart(null);
    expect(state()).toEqual({ rows: [], more: true, loading: false });
    pager.next();
    expect(source).toHaveBeenCalledTimes(1);
  });
});
