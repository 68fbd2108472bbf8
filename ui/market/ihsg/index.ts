export { INDEX_PRICE_SCALE, formatIndex, signedPercent, changeClass } from './figures';
export { MarketSummaryStore, marketSummaryStore, useMarketSummary, MARKET_SUMMARY_REFRESH_MS } from './marketSummaryStore';
export type { MarketSummary, ForeignDomesticActivity } from './types';
