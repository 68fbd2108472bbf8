import { readInt } from './frame';

/** The exchange's session states. */
export const MarketStatus = {
  MARKET_CLOSED: 0,
  MARKET_BREAK: 1,
  MARKET_PRE_OPEN: 2,
  MARKET_FIRST_SESSION: 3,
  MARKET_SECOND_SESSION: 4,
  MARKET_PRE_CLOSE: 5,
  MARKET_RANDOM_CLOSE: 6,
  MARKET_POST_TRADE: 7,
} as const;
export type MarketStatus = (typeof MarketStatus)[keyof typeof MarketStatus];

export interface MarketStatusInfo {
  current: MarketStatus;
  prev: MarketStatus;
}

export const STATUS_FIELDS = 3;

/** "name|current|prev" (the name is not read); null when short or not integers. */
export function parseStatusFrame(payload: string): MarketStatusInfo | null {
  const f = payload.split('|');
  if (f.length < STATUS_FIELDS) return null;
  const current = readInt(f[1]);
  const prev = readInt(f[2]);
  if (current === null || prev === null) return null;
  return { current: current as MarketStatus, prev: prev as MarketStatus };
}
