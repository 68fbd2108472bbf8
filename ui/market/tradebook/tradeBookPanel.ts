import type { TradeBookTime } from '../../stream/tradebook/types';

export type TradeBookTab = 'chart' | 'time' | 'price';

export const TRADE_BOOK_TABS: ReadonlyArray<{ value: TradeBookTab; label: string }> = [
  { value: 'chart', label: 'Chart' },
  { value: 'time', label: 'Time' },
  { value: 'price', label: 'Price' },
];

/** The chart's two series over the minutes; nothing to draw when both are empty. */
export function tradeBookSeries(data: TradeBookTime | undefined): { labels: string[]; bid: number[]; offer: number[]; empty: boolean } {
  const items = Array.isArray(data?.items) ? data.items : [];
  const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  const labels = items.map((i) => String(i?.time ?? ''));
  const bid = items.map((i) => num(i?.bid));
  const offer = items.map((i) => num(i?.offer));
  return { labels, bid, offer, empty: items.length === 0 };
}
