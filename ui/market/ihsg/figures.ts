import { abbreviateNumber, formatNumber } from '../../shell/format/number';

/** Index and sector prices travel multiplied by this. */
export const INDEX_PRICE_SCALE = 10000;

const finite = (n: unknown): n is number => typeof n === 'number' && Number.isFinite(n);

/** An index value as shown: divided by the scale, 2 decimals; "-" for a missing value. */
export function formatIndex(n: number | null | undefined): string {
  return finite(n) ? formatNumber(n / INDEX_PRICE_SCALE, 2, 2) : '-';
}

/** The intraday chart's tooltip of an index value already divided by the scale: exactly 2 decimals. */
export const indexTooltip = (value: number): string => formatNumber(value, 2, 2);

/** Like `formatIndex`, but 0 reads "-" (a figure the day has not set yet). */
export function formatIndexOrDash(n: number | null | undefined): string {
  return finite(n) && n !== 0 ? formatIndex(n) : '-';
}

/** "+1.23%", "-1.23%", "0.00%": the sign comes from the change, the figure from its size. */
export function signedPercent(changeP: number | null | undefined, change: number | null | undefined = changeP): string {
  if (!finite(changeP)) return '-';
  const sign = finite(change) && change > 0 ? '+' : finite(change) && change < 0 ? '-' : '';
  return `${sign}${formatNumber(Math.abs(changeP), 2, 2)}%`;
}

/** The colour class of a change: success up, error down, nothing unchanged. */
export function changeClass(change: number | null | undefined, unchanged = ''): string {
  if (!finite(change) || change === 0) return unchanged;
  return change > 0 ? 'text-success' : 'text-error';
}

/** A figure as the summary shows it: short form with at least 2 decimals, "-" for 0 or missing. */
export function shortFigure(n: number | null | undefined, minDec = 2): string {
  return finite(n) && n !== 0 ? abbreviateNumber(n, undefined, minDec) : '-';
}

/**
 * A part's share of a total in percent; nothing when either is missing or the total is not above 0, so a
 * day without trading never shows NaN or an infinite bar.
 */
export function shareOf(part: number | null | undefined, total: number | null | undefined): number | undefined {
  if (!finite(part) || !finite(total) || total <= 0 || part < 0) return undefined;
  return Math.min(100, (part / total) * 100);
}

/** Bar width in percent: 0 where there is no share. */
export function barWidth(part: number | null | undefined, total: number | null | undefined): number {
  return shareOf(part, total) ?? 0;
}

/** "12.34%" or "-" where the share cannot be told. */
export function shareText(share: number | undefined): string {
  return share === undefined ? '-' : `${formatNumber(share, 2, 2)}%`;
}

/** Losers, unchanged and gainers as shares of their sum; all 0 when every count is 0. */
export function breadthShares(gain: number, loss: number, unchanged: number): { loss: number; unchanged: number; gain: number } {
  const g = finite(gain) && gain > 0 ? gain : 0;
  const l = finite(loss) && loss > 0 ? loss : 0;
  const u = finite(unchanged) && unchanged > 0 ? unchanged : 0;
  const total = g + l + u;
  if (total === 0) return { loss: 0, unchanged: 0, gain: 0 };
  return { loss: (l / total) * 100, unchanged: (u / total) * 100, gain: (g / total) * 100 };
}
