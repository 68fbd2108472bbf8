import type { TradingIdea } from './types';

const num = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

/** "(+8.00%)", "(-5.00%)", "(0.00%)". */
export function percentText(pct: number): string {
  return `(${pct > 0 ? '+' : ''}${pct.toFixed(2)}%)`;
}

export interface LevelCell {
  label: string;
  level: number | undefined;
  /** Shown only with a level. */
  percent: string;
  tone: '' | 'text-error' | 'text-success';
}

/** The three cells of one row: a support is red below the last price, a resistance green above it. */
export function levelCells(kind: 'S' | 'R', levels: unknown, last: number): LevelCell[] {
  const list = Array.isArray(levels) ? levels : [];
  return [0, 1, 2].map((i) => {
    const level = num(list[i]);
    const diff = level === undefined ? 0 : level - last;
    const pct = last ? (diff / last) * 100 : 0;
    const tone = kind === 'S' ? (diff < 0 ? 'text-error' : '') : diff > 0 ? 'text-success' : '';
    return { label: `${kind}${i + 1}`, level, percent: level === undefined ? '' : percentText(pct), tone };
  });
}

/** The price the levels are measured against: live, else the company's record, else 0. */
export function lastPrice(live: unknown, record: unknown): number {
  return num(live) ?? num(record) ?? 0;
}

const DAY_MS = 86_400_000;

/** The idea's length in days and the days left from today's local midnight (never below 0). */
export function ideaDays(idea: Pick<TradingIdea, 'startedAt' | 'expiredAt'>, now: Date): { days: number; left: number } {
  const start = new Date(idea.startedAt).getTime();
  const end = new Date(idea.expiredAt).getTime();
  if (!Number.isFinite(start) || !Number.isFinite(end)) return { days: 0, left: 0 };
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  return { days: Math.floor((end - start) / DAY_MS), left: Math.max(0, Math.floor((end - midnight) / DAY_MS)) };
}

export type IdeaBadge = { text: string; tone: 'error' | 'success' | 'warning' | 'primary' };

/** One badge per idea: a reached level wins over the period being over. */
export function ideaBadge(idea: Pick<TradingIdea, 'status' | 'expired'>): IdeaBadge {
  if (idea.status === 'STOPLOSS') return { text: 'Stop Loss Reached', tone: 'error' };
  if (idea.status === 'TARGET') return { text: 'Target Achieved', tone: 'success' };
  if (idea.expired) return { text: 'Expired', tone: 'warning' };
  return { text: 'Ongoing', tone: 'primary' };
}
