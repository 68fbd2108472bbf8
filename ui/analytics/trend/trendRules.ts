import { abbreviateNumber, formatNumber } from '../../shell/format/number';
import type { MiddaySummary, TrendPivot } from './types';

/** The readings of a trend, in the legend's order. */
export const TREND_LEGEND: ReadonlyArray<{ title: string; description: string }> = [
  { title: 'Strong Bullish', description: 'Bullish trend berlanjut lebih dari 10 hari' },
  {
    title: 'Technical Correction (Bullish)',
    description: 'Harga saham berbalik melemah untuk jangka waktu yang relatif sangat singkat (1-2 hari), atau Pullback',
  },
  { title: 'Minor Bearish Reversal Potential', description: 'Harga saham berbalik melemah untuk jangka pendek (3-10 hari)' },
  {
    title: 'Bearish Reversal Potential',
    description: 'Pembalikan trend dari bullish menjadi bearish untuk jangka waktu menengah/panjang (>10 hari)',
  },
  { title: 'Strong Bearish', description: 'Bearish trend berlanjut lebih dari 10 hari' },
  {
    title: 'Technical Rebound (Bearish)',
    description: 'Harga saham berbalik menguat untuk jangka waktu yang relatif sangat singkat (1-2 hari), atau Swingback',
  },
  { title: 'Minor Bullish Reversal Potential', description: 'Harga saham berbalik menguat untuk jangka pendek (3-10 hari)' },
  {
    title: 'Bullish Reversal Potential',
    description: 'Pembalikan trend dari bearish menjadi bullish untuk jangka waktu menengah/panjang (>10 hari)',
  },
];

const finite = (n: unknown): n is number => typeof n === 'number' && Number.isFinite(n);

/** The compared price minus the average; positive is bullish. Nothing when either is missing. */
export function maDelta(trendPrice: unknown, ma: unknown): number | undefined {
  return finite(trendPrice) && finite(ma) ? trendPrice - ma : undefined;
}

/** At most two decimals; "-" for no delta or none at all. */
export function deltaText(delta: number | undefined): string {
  return delta === undefined || delta === 0 ? '-' : formatNumber(delta, 2);
}

/** Green when positive, red when negative. */
export function signClass(n: unknown): string {
  if (!finite(n) || n === 0) return '';
  return n > 0 ? 'text-success' : 'text-error';
}

/** The dial's box is 200 x 120; the arc is centred at (100, 100) with radius 80. */
export const GAUGE = { cx: 100, cy: 100, r: 80 } as const;
export const GAUGE_ARC = `M ${GAUGE.cx - GAUGE.r} ${GAUGE.cy} A ${GAUGE.r} ${GAUGE.r} 0 0 1 ${GAUGE.cx + GAUGE.r} ${GAUGE.cy}`;

/** The needle's centre: 0 at the left end, 50 at the top, 100 at the right end; missing reads as 50. */
export function needlePoint(trendPercent: unknown): { x: number; y: number } {
  const p = Math.min(100, Math.max(0, finite(trendPercent) ? trendPercent : 50));
  const t = Math.PI * (1 - p / 100);
  const round = (v: number) => Math.round(v * 1000) / 1000;
  return { x: round(GAUGE.cx + GAUGE.r * Math.cos(t)), y: round(GAUGE.cy - GAUGE.r * Math.sin(t)) };
}

/** A text of an answer as shown: anything that is no text, or an empty one, reads as "-". */
export const shownText = (v: unknown): string => (typeof v === 'string' && v !== '' ? v : '-');

/** Long trend names are set in smaller type. */
export const longTrendName = (name: unknown): boolean => typeof name === 'string' && name.length >= 20;

/** S3 with R3, S2 with R2, S1 with R1; a missing level is "-". */
export function levelRows(pivot: TrendPivot | undefined): Array<{ support: string; supportPrice: string; resistance: string; resistancePrice: string }> {
  const level = (list: unknown, i: number) => {
    const v = Array.isArray(list) ? list[i] : undefined;
    return finite(v) ? formatNumber(v) : '-';
  };
  return [2, 1, 0].map((i) => ({
    support: `S${i + 1}`,
    supportPrice: level(pivot?.supports, i),
    resistance: `R${i + 1}`,
    resistancePrice: level(pivot?.resistances, i),
  }));
}

export interface MiddayTotals {
  val: { buy: number; sell: number; net: number };
  vol: { buy: number; sell: number; net: number };
}

/** Missing figures count as 0. */
export function middayTotals(summary: MiddaySummary | undefined): MiddayTotals {
  const n = (v: unknown) => (finite(v) ? v : 0);
  const bv = n(summary?.foreignBuyVal);
  const sv = n(summary?.foreignSellVal);
  const bq = n(summary?.foreignBuyVol);
  const sq = n(summary?.foreignSellVol);
  return { val: { buy: bv, sell: sv, net: bv - sv }, vol: { buy: bq, sell: sq, net: bq - sq } };
}

/** A figure of the totals or the table: short form with two decimals; "-" for 0 or nothing. */
export function middayFigure(n: unknown): string {
  return !finite(n) || n === 0 ? '-' : abbreviateNumber(n, undefined, 2);
}

/** A total's colour: buying green and selling red when there is any, the net by its sign. */
export function totalClass(kind: 'buy' | 'sell' | 'net', n: number): string {
  if (kind === 'buy') return n > 0 ? 'text-success' : '';
  if (kind === 'sell') return n > 0 ? 'text-error' : '';
  return signClass(n);
}

/** A net figure of the table: the buying side green, the selling side red with a leading "-". */
export function sideNet(side: 'buy' | 'sell', n: unknown): { text: string; cls: string } {
  const text = middayFigure(n);
  if (!finite(n) || n <= 0) return { text, cls: '' };
  return side === 'buy' ? { text, cls: 'text-success' } : { text: `-${text}`, cls: 'text-error' };
}
