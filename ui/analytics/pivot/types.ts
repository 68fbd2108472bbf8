export interface TradingIdea {
  code: string;
  company?: { logo?: string };
  entry: number;
  target: number;
  targetP: number;
  stopLoss: number;
  stopLossP: number;
  startedAt: string;
  expiredAt: string;
  /** "STOPLOSS", "TARGET", or anything else while it runs. */
  status: string;
  expired: boolean;
  notes: string;
}

export interface Pivot {
  /** S1 first. */
  supports: number[];
  /** R1 first. */
  resistances: number[];
  idea?: TradingIdea;
}
