import type { BrokerActivityRow, BrokerSummary, BrokerSummaryRow } from './types';

/** The colour class of a broker code by the member's kind. */
export function brokerTypeClass(type: string | null | undefined): string {
  if (!type) return '';
  if (type === 'D') return 'text-domestic';
  if (type === 'F') return 'text-foreign';
  return 'text-bumn';
}

/** Row n of the summary table: the n-th buyer beside the n-th seller. */
export interface SummaryPair {
  buy?: BrokerSummaryRow;
  sell?: BrokerSummaryRow;
}

export function summaryPairs(summary: BrokerSummary | null | undefined): SummaryPair[] {
  const buys = Array.isArray(summary?.buys) ? summary.buys : [];
  const sells = Array.isArray(summary?.sells) ? summary.sells : [];
  return Array.from({ length: Math.max(buys.length, sells.length) }, (_, i) => ({ buy: buys[i], sell: sells[i] }));
}

/** The gauge's position, 0..1; 0.5 when absent or unreadable. */
export function actionRateOf(summary: BrokerSummary | null | undefined): number {
  const rate = summary?.actionRate;
  if (typeof rate !== 'number' || !Number.isFinite(rate)) return 0.5;
  return Math.min(1, Math.max(0, rate));
}

export const GAUGE_MARKER_PX = 3;

/** The marker's left edge in px: its right edge reaches the bar's end at 1. */
export function gaugeMarkerLeft(barWidth: number, rate: number): number {
  return Math.max(0, barWidth - GAUGE_MARKER_PX) * rate;
}

/** The footer's foreign figures; absent values count as 0. */
export function foreignFigures(summary: BrokerSummary | null | undefined): { buy: number; sell: number; net: number } {
  const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  const buy = num(summary?.foreign?.foreignBuyVal);
  const sell = num(summary?.foreign?.foreignSellVal);
  return { buy, sell, net: buy - sell };
}

/** "-" for 0, else the given text. */
export const dashForZero = (n: number, text: string) => (n === 0 ? '-' : text);

/** The colour of a signed figure: green above 0, red below. */
export const signClass = (n: number) => (n > 0 ? 'text-success' : n < 0 ? 'text-error' : '');

export const PAGE_SIZE = 50;

/** Rows of the activity list: the answer's entries that are objects. */
export function activityRows(answer: unknown): BrokerActivityRow[] {
  return Array.isArray(answer) ? answer.filter((r): r is BrokerActivityRow => !!r && typeof r === 'object') : [];
}
