import { tradeBookService } from './service';
import { TradeBookPoller, TradeBookPriceStore } from './TradeBookPoller';

/** One of each per window, shared by all of its views. */
export const tradeBookTimeStore = new TradeBookPoller((code, cursor) => tradeBookService.getTradeBookTime(code, cursor));
export const tradeBookChartStore = new TradeBookPoller((code, cursor) => tradeBookService.getTradeBookChart(code, cursor));
export const tradeBookPriceStore = new TradeBookPriceStore((code) => tradeBookService.getTradeBookPrice(code));
