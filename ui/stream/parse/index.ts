export { splitFrame, readDecimal, readInt, type RawFrame } from './frame';
export { parsePriceFrame, priceFrameCode, PRICE_FIELDS, type LivePrice } from './price';
export { parseTradeFrame, TRADE_FIELDS, type RunningTrade } from './trade';
export { parseStatusFrame, MarketStatus, STATUS_FIELDS, type MarketStatusInfo } from './status';
export {
  parseOrderBookFrame,
  orderBookFrameCode,
  orderBookLevel,
  emptyOrderBook,
  EMPTY_ORDER_BOOK,
  type OrderBook,
  type OrderBookFrame,
  type OrderBookLevel,
  type OrderBookQueue,
  type OrderBookSummary,
  type OrderBookTheo,
} from './orderBook';
export {
  parseOrderFrame,
  parseBalanceFrame,
  parseStockFrame,
  PortfolioFrame,
  ORDER_MIN_FIELDS,
  ORDER_FULL_FIELDS,
  BALANCE_FIELDS,
  type OrderFrame,
  type Balance,
  type PortfolioStockEntry,
} from './tradeFrames';
