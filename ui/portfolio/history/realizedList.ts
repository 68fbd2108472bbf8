import { formatNumber } from '../../shell/format/number';
import type { RealizedGainLossRow } from './types';

export const REALIZED_PAGE_SIZE = 50;
export const REALIZED_ROW_PX = 32;

/** What the realized list holds between pages. */
export interface RealizedState {
  /** Group rows and the detail rows of open months, in the order received. */
  rows: RealizedGainLossRow[];
  /** The detail rows of each collapsed month, by `group`; a month is collapsed while it has an entry. */
  hidden: Record<string, RealizedGainLossRow[]>;
  cursor: string;
  more: boolean;
}

export const initialRealized = (): RealizedState => ({ rows: [], hidden: {}, cursor: '', more: true });

export const isGroupRow = (row: RealizedGainLossRow): boolean => !row.code;

/**
 * Takes in one page. When the whole page went under collapsed months, the cursor moves past it at once so
 * that the next page loads without any scrolling.
 */
export function applyRealizedPage(state: RealizedState, page: readonly RealizedGainLossRow[]): RealizedState {
  const rows = [...state.rows];
  const hidden = { ...state.hidden };
  let shown = 0;
  let lastHidden: string | undefined;
  for (const row of page) {
    // A row that is not an object is nothing to show; it still counts toward a full page.
    if (typeof row !== 'object' || row === null) continue;
    const collapsed = hidden[row.group];
    if (isGroupRow(row) || !collapsed) {
      rows.push(row);
      shown += 1;
    } else {
      hidden[row.group] = [...collapsed, row];
      lastHidden = row.createdAt;
      // Paging from this month's row goes on after what it hides.
      const at = rows.findIndex((r) => isGroupRow(r) && r.group === row.group);
      if (at >= 0) rows[at] = { ...rows[at], createdAt: row.createdAt };
    }
  }
  const next: RealizedState = { rows, hidden, cursor: state.cursor, more: page.length >= REALIZED_PAGE_SIZE };
  if (shown === 0 && lastHidden !== undefined) next.cursor = lastHidden;
  return next;
}

/** The cursor of the next page when the list is scrolled to its end; undefined when nothing is to load. */
export function cursorAtEnd(state: RealizedState, loading: boolean): string | undefined {
  if (!state.more || loading || state.rows.length === 0) return undefined;
  return state.rows[state.rows.length - 1].createdAt;
}

/** Collapses an open month or opens a collapsed one (its hidden rows go back directly under it). */
export function toggleRealizedGroup(state: RealizedState, group: string): RealizedState {
  const at = state.rows.findIndex((r) => isGroupRow(r) && r.group === group);
  if (at < 0) return state;
  const hidden = { ...state.hidden };
  const back = hidden[group];
  if (back) {
    delete hidden[group];
    const rows = [...state.rows.slice(0, at + 1), ...back, ...state.rows.slice(at + 1)];
    return { ...state, rows, hidden };
  }
  const details = state.rows.filter((r) => !isGroupRow(r) && r.group === group);
  const rows = state.rows.filter((r) => isGroupRow(r) || r.group !== group);
  hidden[group] = details;
  if (details.length > 0) {
    const i = rows.findIndex((r) => isGroupRow(r) && r.group === group);
    rows[i] = { ...rows[i], createdAt: details[details.length - 1].createdAt };
  }
  return { ...state, rows, hidden };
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
