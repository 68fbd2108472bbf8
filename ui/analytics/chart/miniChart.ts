import { formatNumber } from '../../shell/format/number';
import type { ThemePalette } from '../../shell/theme/palettes';

export const TOOLTIP_NEUTRAL = '#fff';
export const TOOLTIP_DOWN = 'rgba(255,85,85)';
export const TOOLTIP_UP = 'rgba(81,250,123)';

/**
 * The previous close the line is measured against: 0 when there is no last price. Rounded to the prices'
 * own four decimals, so an index's streamed value and change always give the same close (a difference in
 * the last binary digit would redraw the chart on every frame).
 */
export function previousClose(current: number | undefined, change: number | undefined): number {
  return current ? Math.round((current - (change || 0)) * 1e4) / 1e4 : 0;
}

/** Red below the previous close, green otherwise. */
export function lineColor(palette: ThemePalette, current: number | undefined, prevClose: number): string {
  return (current || 0) - prevClose < 0 ? palette.error : palette.success;
}

/** An empty chart is given a range of half to one and a half times the previous close, so its line sits in the middle. */
export function suggestedBounds(points: number, prevClose: number): { suggestedMax?: number; suggestedMin?: number } {
  if (points > 0 || prevClose === 0) return {};
  return { suggestedMax: prevClose * 1.5, suggestedMin: prevClose * 0.5 };
}

/** "price  diff (pct%)", signed when above the previous close. */
export function tooltipLine(y: number, prevClose: number, formatter?: (value: number) => string): string {
  if (prevClose === 0) return '0';
  const diff = y - prevClose;
  const pct = (diff / prevClose) * 100;
  const sign = diff > 0 ? '+' : '';
  const price = formatter ? formatter(y) : formatNumber(y);
  const diffText = formatter ? formatter(diff) : formatNumber(diff);
  const pctText = formatter ? formatter(pct) : formatNumber(pct, 2, 2);
  return `${price}  ${sign}${diffText} (${sign}${pctText}%)`;
}

export function tooltipColor(y: number, prevClose: number): string {
  if (prevClose === 0 || y === prevClose) return TOOLTIP_NEUTRAL;
  return y < prevClose ? TOOLTIP_DOWN : TOOLTIP_UP;
}
