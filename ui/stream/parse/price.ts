import { readDecimalAt } from './frame';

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
  // Fields are read where they stand: a price frame comes for every tick of every shown code.
  const b0 = payload.indexOf('|');
  if (b0 <= 0) return null;
  const b1 = payload.indexOf('|', b0 + 1);
  if (b1 < 0) return null;
  const b2 = payload.indexOf('|', b1 + 1);
  if (b2 < 0) return null;
  const b3 = payload.indexOf('|', b2 + 1);
  if (b3 < 0) return null;
  const b4 = payload.indexOf('|', b3 + 1);
  if (b4 < 0) return null;
  let b5 = payload.indexOf('|', b4 + 1);
  if (b5 < 0) b5 = payload.length;
  const current = readDecimalAt(payload, b0 + 1, b1);
  const prev = readDecimalAt(payload, b1 + 1, b2);
  const open = readDecimalAt(payload, b2 + 1, b3);
  const high = readDecimalAt(payload, b3 + 1, b4);
  const low = readDecimalAt(payload, b4 + 1, b5);
  if (current === null || prev === null || open === null || high === null || low === null) return null;
  const change = current - prev;
  const changeP = prev > 0 ? (Math.abs(change) / prev) * 100 : 0;
  return { code: payload.slice(0, b0), current, change, changeP, open, high, low };
}
