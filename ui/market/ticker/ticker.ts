import { formatNumber } from '../../shell/format/number';

/** "+1.23%" for a rise, "-1.23%" for a fall, "0.00%" unchanged. */
export function tickerPercent(changeP: number | null | undefined): string {
  if (typeof changeP !== 'number' || !Number.isFinite(changeP)) return '-';
  return `${changeP > 0 ? '+' : ''}${formatNumber(changeP, 2, 2)}%`;
}
