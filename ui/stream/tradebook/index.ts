export * from './types';
export { TradeBookService, tradeBookService } from './service';
export { TradeBookPoller, TradeBookPriceStore, type TradeBookCallback } from './TradeBookPoller';
export { tradeBookTimeStore, tradeBookChartStore, tradeBookPriceStore } from './stores';
export { useTradeBookTime, useTradeBookChart, useTradeBookPrice, type TradeBookView } from './hooks';
