/** One stock of the trend list. */
export interface TrendMeterItem {
  code: string;
  name: string;
  logo?: string;
  price?: number;
  trendPrice?: number;
  ma5?: number;
  ma10?: number;
  ma20?: number;
  ma100?: number;
  isBullish?: boolean;
  trend?: string;
  /** Present when a daily trading idea exists for the stock. */
  tradingIdea?: unknown;
}

export interface TrendPivot {
  supports?: number[];
  resistances?: number[];
  pivot?: number;
}

/** One company's trend with its levels. */
export interface TrendMeterDetail {
  trendPercent?: number;
  trendPrice?: number;
  ma5?: number;
  ma10?: number;
  ma20?: number;
  ma100?: number;
  isBullish?: boolean;
  trend?: string;
  pivot?: TrendPivot;
  updatedAt?: string;
}

export interface TrendMeterQuery {
  p: string;
  s: string;
  q?: string;
  trend?: 'bullish' | 'bearish';
}

export interface MiddaySide {
  code?: string;
  nval?: number;
  nvol?: number;
  bvol?: number;
  svol?: number;
}

/** Row k: the k-th of the foreigners' net-buy ranking and the k-th of their net-sell ranking. */
export interface MiddayActivityRow {
  buy?: MiddaySide;
  sell?: MiddaySide;
}

export interface MiddaySummary {
  foreignBuyVal?: number;
  foreignSellVal?: number;
  foreignBuyVol?: number;
  foreignSellVol?: number;
  lastUpdate?: string;
}

export interface MiddayActivity {
  stocks?: MiddayActivityRow[];
  summary?: MiddaySummary;
}
