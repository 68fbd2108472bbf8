import type { RunningTrade } from '../parse/trade';

export type RunningTradeColumn = 'time' | 'code' | 'action' | 'lot' | 'price' | 'change';

export interface RunningTradeColumnSpec {
  key: RunningTradeColumn;
  header: string;
  /** Width in the normal layout / without the code column; "rest" takes what is left, null is not shown. */
  normal: string;
  withoutCode: string | null;
}

export const RUNNING_TRADE_COLUMNS: readonly RunningTradeColumnSpec[] = [
  { key: 'time', header: 'Time', normal: '3.5rem', withoutCode: '3.7rem' },
  { key: 'code', header: 'Code', normal: '4rem', withoutCode: null },
  { key: 'action', header: 'Action', normal: '2.8rem', withoutCode: '3rem' },
  { key: 'lot', header: 'Lot', normal: '3.2rem', withoutCode: '3.5rem' },
  { key: 'price', header: 'Price', normal: 'rest', withoutCode: 'rest' },
  { key: 'change', header: 'Ch%', normal: '3rem', withoutCode: '3rem' },
];

export const RUNNING_TRADE_ROW_PX = 26;
/** A table's `companies` settle this long before its tape follows them. */
export const COMPANIES_DEBOUNCE_MS = 500;

/** The columns shown and the grid template for them. */
export function runningTradeLayout(hideCode: boolean): { columns: RunningTradeColumnSpec[]; template: string } {
  const columns = RUNNING_TRADE_COLUMNS.filter((c) => (hideCode ? c.withoutCode !== null : true));
  const template = columns
    .map((c) => {
      const w = hideCode ? c.withoutCode! : c.normal;
      return w === 'rest' ? 'minmax(0, 1fr)' : w;
    })
    .join(' ');
  return { columns, template };
}

/** Rows that fill a body of that height: rounded up, plus one. */
export function runningTradeRowCount(bodyHeight: number): number {
  return Math.ceil(Math.max(0, bodyHeight) / RUNNING_TRADE_ROW_PX) + 1;
}

export function actionLabel(action: string): string {
  if (action === 'B') return 'Buy';
  if (action === 'P') return '-';
  return 'Sell';
}

export function actionTone(action: string): string {
  if (action === 'B') return 'text-success';
  if (action === 'S') return 'text-error';
  return '';
}

export function changeTone(trade: RunningTrade): string {
  if (trade.changeSymbol === '+') return 'text-success';
  if (trade.changeSymbol === '-') return 'text-error';
  return '';
}
