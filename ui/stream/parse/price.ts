import { readDecimal } from './frame';

/** The live price of one code, from a "price" frame or a REST price record. */
export interface LivePrice {
  code: string;
  current: number;
  change: number;
  /** Size of the change in percent of the previous close; its sign is that of `change`. */
  changeP: number;
  open: number;
  high: number;
  low: number;
}

export const PRICE_FIELDS = 6;

/** Code of a "price" payload without parsing the rest (to skip codes that nobody listens to). */
export function priceFrameCode(payload: string): string {
  const at = payload.indexOf('|');
  return at < 0 ? payload : payload.slice(0, at);
}

/** "code|current|prev|open|high|low"; null when short or a number does not read. */
export function parsePriceFrame(payload: string): LivePrice | null {
  const f = payload.split('|');
  if (f.length < PRICE_FIELDS || f[0] === '') return null;
  const current = readDecimal(f[1]);
  const prev = readDecimal(f[2]);
  const open = readDecimal(f[3]);
  const high = readDecimal(f[4]);
  const low = readDecimal(f[5]);
  if (current === null || prev === null || open === null || high === null || low === null) return null;
  const change = current - prev;
  const changeP = prev > 0 ? (Math.abs(change) / prev) * 100 : 0;
  return { code: f[0], current, change, changeP, open, high, low };
}
