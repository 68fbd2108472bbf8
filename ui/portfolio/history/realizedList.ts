import { formatNumber } from '../../shell/format/number';
import type { RealizedGainLossRow } from './types';

export const REALIZED_PAGE_SIZE = 50;
export const REALIZED_ROW_PX = 32;

/** What the realized list shows: group rows and the detail rows of open months, in the order received. */
export interface RealizedState {
  rows: RealizedGainLossRow[];
  /** The detail rows of each collapsed month, by `group`; a month is collapsed while it has an entry. */
  hidden: Record<string, RealizedGainLossRow[]>;
}

export const initialRealized = (): RealizedState => ({ rows: [], hidden: {} });

export const isGroupRow = (row: RealizedGainLossRow): boolean => !row.code;

const isRow = (row: unknown): row is RealizedGainLossRow => typeof row === 'object' && row !== null;

/** The cursor after a row: its time. */
export const realizedCursor = (row: RealizedGainLossRow): string => (typeof row.createdAt === 'string' ? row.createdAt : '');

/** A page of 50 rows may have a next one; a row that is not an object still counts toward a full page. */
export const realizedHasMore = (data: unknown): boolean => Array.isArray(data) && data.length >= REALIZED_PAGE_SIZE;

export const readRealizedRows = (data: unknown): RealizedGainLossRow[] => (Array.isArray(data) ? data.filter(isRow) : []);

/** Takes in one page: rows of collapsed months go under them. */
export function applyRealizedPage(state: RealizedState, page: readonly RealizedGainLossRow[]): RealizedState {
  const rows = [...state.rows];
  const hidden = { ...state.hidden };
  for (const row of page) {
    if (!isRow(row)) continue;
    const collapsed = hidden[row.group];
    if (isGroupRow(row) || !collapsed) rows.push(row);
    else hidden[row.group] = [...collapsed, row];
  }
  return { rows, hidden };
}

/** Whether a page added rows and showed none of them (they all went under collapsed months). */
export const onlyHidden = (before: RealizedState, after: RealizedState): boolean =>
  after.rows.length === before.rows.length && after.hidden !== before.hidden &&
  Object.keys(after.hidden).some((g) => after.hidden[g]!.length !== (before.hidden[g]?.length ?? 0));

/** Collapses an open month or opens a collapsed one (its hidden rows go back directly under it). */
export function toggleRealizedGroup(state: RealizedState, group: string): RealizedState {
  const at = state.rows.findIndex((r) => isGroupRow(r) && r.group === group);
  if (at < 0) return state;
  const hidden = { ...state.hidden };
  const back = hidden[group];
  if (back) {
    delete hidden[group];
    return { rows: [...state.rows.slice(0, at + 1), ...back, ...state.rows.slice(at + 1)], hidden };
  }
  hidden[group] = state.rows.filter((r) => !isGroupRow(r) && r.group === group);
  return { rows: state.rows.filter((r) => isGroupRow(r) || r.group !== group), hidden };
}

const signed2 = (n: number): string => `${n > 0 ? '+' : ''}${formatNumber(n, 2, 2)}`;

/** Rupiah with exactly 2 decimals and "+" when positive. */
export const signedRupiah2 = (n: number | null | undefined): string => {
  const v = typeof n === 'number' && Number.isFinite(n) ? n : 0;
  return `${v > 0 ? '+' : v < 0 ? '-' : ''}Rp ${formatNumber(Math.abs(v), 2, 2)}`;
};

/** Rupiah with exactly 2 decimals. */
export const rupiah2 = (n: number | null | undefined): string => {
  const v = typeof n === 'number' && Number.isFinite(n) ? n : 0;
  return `${v < 0 ? '-' : ''}Rp ${formatNumber(Math.abs(v), 2, 2)}`;
};

/** "(+1.50%) " in front of a trade's result; nothing for a dividend or a zero percentage. */
export function realizedPercentText(row: RealizedGainLossRow): string {
  if (row.source !== 'trade' || !row.profitP) return '';
  return `(${signed2(row.profitP)}%) `;
}

export interface RealizedDetailText {
  label: string;
  result: string;
}

export function realizedDetailText(row: RealizedGainLossRow): RealizedDetailText {
  return {
    label: row.source === 'dividen' ? `DIVIDEND ${row.code ?? ''}` : (row.code ?? ''),
    result: realizedPercentText(row) + signed2(row.profit),
  };
}

export const toneOf = (n: number | null | undefined): string =>
  typeof n === 'number' && n > 0 ? 'text-success' : typeof n === 'number' && n < 0 ? 'text-error' : '';

/** A date text of the server ("yyyy-MM-dd") read as a local calendar day. */
export function calendarDay(text: string): Date | undefined {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text ?? '');
  if (!m) {
    const d = new Date(text);
    return Number.isNaN(d.getTime()) ? undefined : d;
  }
  return new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;

/** A period can be asked for: any preset, or "custom" once both dates read yyyy-MM-dd. */
export function periodReady(timeType: string, start: string, end: string): boolean {
  return timeType !== 'custom' || (DAY.test(start) && DAY.test(end));
}
