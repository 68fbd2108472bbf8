import type { BoardFlow, ForeignDomesticActivity } from './types';

export type ActivityBoard = 'rg' | 'all';
export type ActivityMetric = 'value' | 'volume' | 'freq';

export const ACTIVITY_BOARDS: { value: ActivityBoard; label: string }[] = [
  { value: 'rg', label: 'Regular' },
  { value: 'all', label: 'All Market' },
];
export const ACTIVITY_METRICS: { value: 'value' | 'volume'; label: string }[] = [
  { value: 'value', label: 'Value' },
  { value: 'volume', label: 'Volume' },
];

export interface BuySell {
  buy: number;
  sell: number;
}

const num = (n: unknown): number => (typeof n === 'number' && Number.isFinite(n) ? n : 0);
const suffix = { value: 'Val', volume: 'Vol', freq: 'Freq' } as const;

function ofFlow(flow: BoardFlow | undefined, metric: ActivityMetric): BuySell {
  const s = suffix[metric];
  const f = (flow ?? {}) as unknown as Record<string, unknown>;
  return { buy: num(f[`buy${s}`]), sell: num(f[`sell${s}`]) };
}

function ofTotals(a: ForeignDomesticActivity, who: 'foreign' | 'domestic', metric: ActivityMetric): BuySell {
  const s = suffix[metric];
  const r = a as unknown as Record<string, unknown>;
  return { buy: num(r[`${who}Buy${s}`]), sell: num(r[`${who}Sell${s}`]) };
}

/** Buy and sell of one investor group on the chosen board. */
export function sideFigures(
  a: ForeignDomesticActivity | undefined,
  who: 'foreign' | 'domestic',
  board: ActivityBoard,
  metric: ActivityMetric,
): BuySell {
  if (!a || typeof a !== 'object') return { buy: 0, sell: 0 };
  if (board === 'all') return ofTotals(a, who, metric);
  return ofFlow(who === 'foreign' ? a.foreignRg : a.domesticRg, metric);
}

/**
 * Foreign and domestic shares of the board's turnover in percent. A group without any figure, or a board
 * without turnover, has no share (shown "-"), never NaN.
 */
export function foreignShares(
  a: ForeignDomesticActivity | undefined,
  board: ActivityBoard,
  metric: ActivityMetric,
): { foreign: number | undefined; domestic: number | undefined } {
  const f = sideFigures(a, 'foreign', board, metric);
  const d = sideFigures(a, 'domestic', board, metric);
  const fSum = f.buy + f.sell;
  const dSum = d.buy + d.sell;
  const total = fSum + dSum;
  const share = (part: number) => (part > 0 && total > 0 ? (part / total) * 100 : undefined);
  return { foreign: share(fSum), domestic: share(dSum) };
}

export interface NetLine {
  board: string;
  side: '' | 'Buy' | 'Sell';
  net: number;
}

function line(board: string, f: BuySell): NetLine {
  const net = f.buy - f.sell;
  return { board, side: net > 0 ? 'Buy' : net < 0 ? 'Sell' : '', net };
}

/** The net foreign lines: one for the regular board, or four for all markets; one empty line without data. */
export function netLines(a: ForeignDomesticActivity | undefined, board: ActivityBoard, metric: ActivityMetric): NetLine[] {
  if (!a || typeof a !== 'object') return [{ board: 'Regular', side: '', net: 0 }];
  const regular = line('Regular', ofFlow(a.foreignRg, metric));
  if (board === 'rg') return [regular];
  return [
    line('All Market', ofTotals(a, 'foreign', metric)),
    regular,
    line('Negotiated', ofFlow(a.foreignNg, metric)),
    line('Cash', ofFlow(a.foreignTn, metric)),
  ];
}

/** The flow bar's parts in percent of buy + sell; bordered when there is no buy part. */
export function flowBar(buy: number, sell: number): { buy: number; sell: number; gap: boolean; bordered: boolean } {
  const b = num(buy) > 0 ? num(buy) : 0;
  const s = num(sell) > 0 ? num(sell) : 0;
  const total = b + s;
  if (total === 0) return { buy: 0, sell: 0, gap: false, bordered: true };
  return { buy: (b / total) * 100, sell: (s / total) * 100, gap: b > 0 && s > 0, bordered: b === 0 };
}

/** The last working day (Monday to Friday) up to the given day, as "yyyy-MM-dd" in the local calendar. */
export function lastWorkingDay(now: Date): string {
  const d = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  while (d.getDay() === 0 || d.getDay() === 6) d.setDate(d.getDate() - 1);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}
