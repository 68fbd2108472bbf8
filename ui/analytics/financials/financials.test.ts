import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import StatementTable from './StatementTable.svelte';
import {
  BALANCE_SHEET_ROWS,
  CASH_FLOW_ROWS,
  cellText,
  FINANCIAL_RATIO_ROWS,
  GRANULARITIES,
  INCOME_STATEMENT_ROWS,
  MARKET_INFO_ROWS,
  readRecords,
  type StatementColumn,
  type StatementRecord,
} from './financials';

const row = (rows: StatementColumn[], label: string) => rows.find((r) => r.label === label)!;

describe('statement rows', () => {
  it('have the fixed lengths, "Year" first, and two-line rows for labels with a break', () => {
    expect([MARKET_INFO_ROWS, INCOME_STATEMENT_ROWS, BALANCE_SHEET_ROWS, CASH_FLOW_ROWS, FINANCIAL_RATIO_ROWS].map((r) => r.length)).toEqual([9, 18, 41, 7, 19]);
    for (const rows of [MARKET_INFO_ROWS, INCOME_STATEMENT_ROWS, BALANCE_SHEET_ROWS, CASH_FLOW_ROWS, FINANCIAL_RATIO_ROWS]) expect(rows[0]!.label).toBe('Year');
    expect(INCOME_STATEMENT_ROWS.filter((r) => r.class).map((r) => r.label)).toEqual([
      'Shares of Net Income (Loss)\nin Associates and Joint Venture',
      'Profit Attributable To:\nOwners of the Parent',
      'Profit Attributable To:\nNon-Controlling Interest',
    ]);
    expect(GRANULARITIES).toEqual(['annually', 'quarterly']);
  });

  it.each<[string, StatementColumn, StatementRecord, string]>([
    ['the period label', MARKET_INFO_ROWS[0]!, { label: 'Q3 2026' }, 'Q3 2026'],
    ['an amount', row(INCOME_STATEMENT_ROWS, 'Total Sales'), { totalSales: 5_123_456_789_012 }, '5.12 T'],
    ['an amount of 0', row(INCOME_STATEMENT_ROWS, 'Total Sales'), { totalSales: 0 }, '-'],
    ['a negative amount', row(CASH_FLOW_ROWS, 'Cash Flow From Investing Activities'), { cashFlowFromInvestingActivities: -2_500_000_000 }, '-2.5 B'],
    ['a missing amount', row(BALANCE_SHEET_ROWS, 'Goodwill'), {}, '-'],
    ['PER reads earningPerShares', row(MARKET_INFO_ROWS, 'Price to Earning Ratio (PER)'), { earningPerShares: 12.3456 }, '12.35'],
    ['PBV reads bookValuePerShare', row(MARKET_INFO_ROWS, 'Price to Book Value (PBV)'), { bookValuePerShare: 1.5 }, '1.5'],
    ['a rank', row(MARKET_INFO_ROWS, 'Market Capitalization Rank'), { marketCapitalizationRank: 7 }, '7'],
    ['no rank', row(MARKET_INFO_ROWS, 'Market Capitalization Rank'), {}, '-'],
    ['haircut 50', row(MARKET_INFO_ROWS, 'Haircut'), { haircut: 50 }, '50%'],
    ['haircut 0', row(MARKET_INFO_ROWS, 'Haircut'), { haircut: 0 }, '-'],
    ['market capitalisation', row(MARKET_INFO_ROWS, 'Market Capitalization'), { marketCapitalization: 9_850_000_000_000 }, '9.85 T'],
    ['a ratio', row(FINANCIAL_RATIO_ROWS, 'Current Ratio (X)'), { currentRatio: 1.234 }, '1.23'],
    ['the enterprise value is an amount', row(FINANCIAL_RATIO_ROWS, 'Enterprise Value'), { enterpriseValue: 12_000_000_000 }, '12 B'],
    ['a garbled value', row(FINANCIAL_RATIO_ROWS, 'Current Ratio (X)'), { currentRatio: 'x' }, '-'],
  ])('%s', (_name, column, record, text) => {
    expect(cellText(column, record)).toBe(text);
  });

  it('reads only records from an answer', () => {
    expect(readRecords([{ label: '2025' }, null, 3, ['x']])).toEqual([{ label: '2025' }]);
    expect(readRecords({ label: '2025' })).toEqual([]);
  });
});

describe('StatementTable', () => {
  let view: ReturnType<typeof mount> | undefined;
  afterEach(async () => {
    if (view) await unmount(view);
    view = undefined;
    document.body.innerHTML = '';
  });

  function render(props: Record<string, unknown>) {
    view = mount(StatementTable, { target: document.body, props: props as never });
    flushSync();
  }

  it('draws one column per period with the "Year" row from the labels, empty values as accent "-"', () => {
    render({ columns: INCOME_STATEMENT_ROWS, data: [{ label: 'Q2 2026', totalSales: 0 }, { label: 'Q3 2026', totalSales: 2_000_000 }] });
    const rows = [...document.querySelectorAll('[data-testid="statement-row"]')];
    expect(rows).toHaveLength(18);
    const cells = (i: number) => [...rows[i]!.querySelectorAll('[data-testid="statement-cell"]')];
    expect(cells(0).map((c) => c.textContent!.trim())).toEqual(['Q2 2026', 'Q3 2026']);
    expect(cells(1).map((c) => c.textContent!.trim())).toEqual(['-', '2 M']);
    expect(cells(1)[0]!.classList.contains('text-accent')).toBe(true);
    expect(cells(1)[1]!.classList.contains('text-accent')).toBe(false);
    expect(document.querySelectorAll('[data-testid="statement-label"]')[10]!.classList.contains('h-12')).toBe(true);
  });

  it('shows 8 skeleton cells in each row while loading, and the error view with retry', () => {
    let retried = 0;
    render({ columns: BALANCE_SHEET_ROWS, data: [], loading: true });
    expect(document.querySelectorAll('[data-testid="statement-row"]')).toHaveLength(41);
    expect(document.querySelectorAll('[data-testid="statement-skeleton"]')).toHaveLength(41 * 8);
    void unmount(view!);
    render({ columns: CASH_FLOW_ROWS, data: [], isError: true, onRetry: () => retried++ });
    expect(document.querySelector('[data-testid="statement-table"]')).toBeNull();
    document.querySelector<HTMLButtonElement>('button')!.click();
    expect(retried).toBe(1);
  });
});
