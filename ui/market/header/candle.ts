export interface CandlePrice {
  open: number;
  high: number;
  low: number;
  current: number;
}

/** How the day's candle is drawn in a column `height` pixels high. */
export type CandleGeometry =
  | { kind: 'empty' }
  | { kind: 'candle'; up: boolean; wickVisible: boolean; bodyTop: number; bodyHeight: number };

export const FLAT_BODY_PX = 2;

export function candleGeometry(price: Partial<CandlePrice> | null | undefined, height: number): CandleGeometry {
  if (!price || !price.open || !(height > 0)) return { kind: 'empty' };
  const open = Number(price.open);
  const high = Number(price.high);
  const low = Number(price.low);
  const current = Number(price.current);
  if (![open, high, low, current].every(Number.isFinite)) return { kind: 'empty' };
  const up = current >= open;
  const range = high - low;
  if (!(range > 0)) {
    return { kind: 'candle', up, wickVisible: false, bodyTop: (height - FLAT_BODY_PX) / 2, bodyHeight: FLAT_BODY_PX };
  }
  const top = ((high - Math.max(open, current)) / range) * height;
  const body = Math.min(height, Math.max(1, (Math.abs(current - open) / range) * height));
  return { kind: 'candle', up, wickVisible: true, bodyTop: Math.min(Math.max(0, top), height - body), bodyHeight: body };
}
