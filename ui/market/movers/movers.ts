import { abbreviateNumber, formatNumber } from '../../shell/format/number';
import type { Mover } from '../../stream/live/types';

export type MoverType = 'top-gainers' | 'top-losers' | 'top-value' | 'top-volume' | 'top-freq';

export const MOVER_TYPES: { value: MoverType; label: string }[] = [
  { value: 'top-gainers', label: 'Top Gainers' },
  { value: 'top-losers', label: 'Top Losers' },
  { value: 'top-value', label: 'Top Value' },
  { value: 'top-volume', label: 'Top Volume' },
  { value: 'top-freq', label: 'Top Freq' },
];

/** A saved value that is no movers type reads as the gainers. */
export function readMoverType(value: unknown): MoverType {
  return MOVER_TYPES.find((t) => t.value === value)?.value ?? 'top-gainers';
}

/** The figure a value, volume or frequency list ranks by. */
export function moverFigure(type: MoverType, m: Pick<Mover, 'val' | 'vol' | 'freq'>): string {
  if (type === 'top-value') return abbreviateNumber(m.val, 'B');
  if (type === 'top-volume') return abbreviateNumber(m.vol);
  return abbreviateNumber(m.freq);
}

/** "+25 (1.23%)": the change with its sign, then the size of the percentage. */
export function moverChange(change: number, changeP: number): string {
  const p = typeof changeP === 'number' && Number.isFinite(changeP) ? Math.abs(changeP) : NaN;
  return `${change > 0 ? '+' : ''}${formatNumber(change)} (${formatNumber(p, 2, 2)}%)`;
}

/** The price box's change: "|change| (+1.23%)". */
export function priceBoxChange(change: number, changeP: number): string {
  const sign = change > 0 ? '+' : change < 0 ? '-' : '';
  return `${formatNumber(Math.abs(change))} (${sign}${formatNumber(Math.abs(changeP), 2, 2)}%)`;
}
