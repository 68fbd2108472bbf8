import { formatNumber } from '../../shell/format/number';
import type { DoneOrderSummary } from './types';

export const DONE_ROW_PX = 26;
export const DONE_REALIZED_ROW_PX = 40;
export const DONE_RELOAD_DELAY_MS = 300;
export const DONE_RELOAD_MAX_WAIT_MS = 1000;

const finite = (n: unknown): number | undefined => (typeof n === 'number' && Number.isFinite(n) ? n : undefined);

/** A value, or "-" when it is 0 or missing. */
export const orDash = (n: unknown, dec = 0): string => {
  const v = finite(n);
  return v ? formatNumber(v, dec, dec) : '-';
};

export const signedPercent2 = (n: unknown): string => {
  const v = finite(n) ?? 0;
  return `(${v > 0 ? '+' : ''}${formatNumber(v, 2, 2)}%)`;
};

export const signedNumber = (n: unknown): string => {
  const v = finite(n) ?? 0;
  return `${v > 0 ? '+' : ''}${formatNumber(v)}`;
};

/** The summary's realized cell: "Realized Gain" / "Realized Loss" / "Realized ", and its figures. */
export function realizedCell(summary: DoneOrderSummary | undefined): { label: string; value: string; percent: string } {
  const v = finite(summary?.vantrel) ?? 0;
  const label = `Realized ${v > 0 ? 'Gain' : v < 0 ? 'Loss' : ''}`;
  if (!v) return { label, value: '-', percent: '' };
  return { label, value: signedNumber(v), percent: signedPercent2(summary?.vantrelP) };
}

/** A summary as the server sent it, with a list of items whatever it held. */
export function readDoneSummary(data: unknown): DoneOrderSummary | undefined {
  if (!data || typeof data !== 'object') return undefined;
  const d = data as Partial<DoneOrderSummary>;
  return {
    totalBuy: finite(d.totalBuy) ?? 0,
    totalSell: finite(d.totalSell) ?? 0,
    vantrel: finite(d.vantrel) ?? 0,
    vantrelP: finite(d.vantrelP) ?? 0,
    items: Array.isArray(d.items) ? d.items.filter((i) => i && typeof i === 'object') : [],
  };
}
