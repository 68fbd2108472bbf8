/** One row of the realized list: a month's group row (no `code`) or a detail row of that month. */
export interface RealizedGainLossRow {
  group: string;
  code?: string;
  /** "trade" for a sale, "dividen" for a dividend. */
  source: string;
  profit: number;
  profitP?: number;
  date: string;
  /** The row's paging key. */
  createdAt: string;
}

export interface TrxHistoryItem {
  tradeDate: string;
  settleDate: string;
  amount: number;
  notes: string;
}

export interface TrxHistory {
  initialBalance: number;
  finalBalance: number;
  totalCredit: number;
  totalDebet: number;
  items: TrxHistoryItem[];
}

export interface DoneOrderItem {
  id: number;
  time: string;
  type: 'BUY' | 'SELL' | string;
  code: string;
  qty: number;
  price: number;
  avgPrice?: number;
  total: number;
  vantrel?: number;
  vantrelP?: number;
}

export interface DoneOrderSummary {
  totalBuy: number;
  totalSell: number;
  vantrel: number;
  vantrelP: number;
  items: DoneOrderItem[];
}

export interface RealizedQuery {
  c?: string;
  s?: string;
  timeType?: string;
  start?: string;
  end?: string;
}

export interface LedgerQuery {
  start: string;
  end: string;
}

/** The realized views' periods, as sent in `timeType`. */
export const PERIODS: readonly { label: string; value: string }[] = [
  { label: 'All Time', value: '' },
  { label: 'Year to Date', value: 'ytd' },
  { label: '3 Months', value: '3month' },
  { label: '6 Months', value: '6month' },
  { label: '1 Year', value: '1year' },
  { label: 'Custom', value: 'custom' },
];
