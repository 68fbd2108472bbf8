/** An exchange member; `type` "D" domestic, "F" foreign, any other non-empty value a third kind. */
export interface Broker {
  code: string;
  name: string;
  type: string;
}

export interface BrokerSummaryRow {
  code: string;
  type?: string;
  val: number;
  vol: number;
  avg: number;
}

export interface BrokerSummary {
  buys: BrokerSummaryRow[];
  sells: BrokerSummaryRow[];
  foreign?: { foreignBuyVal?: number; foreignSellVal?: number };
  /** 0 distribution .. 1 accumulation; 0.5 when absent. */
  actionRate?: number;
}

export interface StockFlow {
  code: string;
  val: number;
  vol: number;
  avg: number;
}

/** One stock bought and one sold side by side. */
export interface BrokerActivityRow {
  buy?: StockFlow;
  sell?: StockFlow;
}

export interface BrokerRank {
  code: string;
  type?: string;
  tVal: number;
  nVal: number;
  bVal: number;
  sVal: number;
  tVol: number;
  tFreq: number;
}

export interface TopStockHistoryRow {
  code: string;
  val: number;
  lot: number;
  freq: number;
  avg: number;
}

/** The query values of the area; empty ones are left out of the request. */
export interface BrokerQuery {
  start?: string;
  end?: string;
  /** "" all boards, "RG", "NG", "TN". */
  market?: string;
  /** "" all investors, "A" foreign, "I" domestic. */
  investor?: string;
  net?: 'true' | 'false';
  p?: string;
  s?: string;
}

export const MARKET_OPTIONS = [
  { value: '', label: 'All Market' },
  { value: 'RG', label: 'Regular' },
  { value: 'NG', label: 'Nego' },
  { value: 'TN', label: 'Tunai' },
] as const;

export const INVESTOR_OPTIONS = [
  { value: '', label: 'All Investor' },
  { value: 'A', label: 'Foreign' },
  { value: 'I', label: 'Domestic' },
] as const;

/** The house broker's member code. */
export const HOUSE_BROKER = 'ZV';

/** One board's buy and sell figures of one investor kind. */
export interface BoardFlow {
  buyVal: number;
  sellVal: number;
  buyVol: number;
  sellVol: number;
  buyFreq: number;
  sellFreq: number;
}

/** Foreign and domestic buy and sell value, volume and frequency over a range: all boards and per board. */
export interface ForeignDomesticActivity {
  foreignBuyVal: number;
  foreignSellVal: number;
  foreignBuyVol: number;
  foreignSellVol: number;
  foreignBuyFreq: number;
  foreignSellFreq: number;
  domesticBuyVal: number;
  domesticSellVal: number;
  domesticBuyVol: number;
  domesticSellVol: number;
  domesticBuyFreq: number;
  domesticSellFreq: number;
  foreignRg: BoardFlow;
  foreignNg: BoardFlow;
  foreignTn: BoardFlow;
  domesticRg: BoardFlow;
}
