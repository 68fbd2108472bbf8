import { readInt } from './frame';

/** One running trade; all fields but `id` are kept as the frame's texts. */
export interface RunningTrade {
  id: number;
  code: string;
  /** "B" buy, "S" sell, "P". */
  action: string;
  time: string;
  lot: string;
  price: string;
  /** "+" or "-". */
  changeSymbol: string;
  changeP: string;
}

export const TRADE_FIELDS = 8;

/** "id|code|action|time|lot|price|changeSymbol|changeP"; null when short or the id is no integer. */
export function parseTradeFrame(payload: string): RunningTrade | null {
  const f = payload.split('|');
  if (f.length < TRADE_FIELDS) return null;
  const id = readInt(f[0]);
  if (id === null) return null;
  return { id, code: f[1], action: f[2], time: f[3], lot: f[4], price: f[5], changeSymbol: f[6], changeP: f[7] };
}
