export * from './orders/types';
export { mergeOrderFrame, type MergeOutcome } from './orders/merge';
export { openOrderLevels, type OpenOrderLevels, type OrderLevel, type OrderSideLevels } from './orders/levels';
export { OrderStore, type OrderListListener, type OrderNotifyListener, type OrderStoreDeps } from './orders/OrderStore';
export { orderService, createOrderService, type OrderService } from './orders/orderService';
export {
  useOrders,
  useOrdersOfCode,
  useOpenOrderLevels,
  type OrdersView,
  type OrdersOfCodeView,
  type OpenOrderLevelsView,
} from './orders/hooks';
export { BalanceStore, type Balance, type BalanceListener } from './balance/BalanceStore';
export { useBalance } from './balance/hooks';
export { PositionStore, type PositionListener } from './positions/PositionStore';
export type { Position } from './positions/types';
export { usePositions, usePosition, type PositionView } from './positions/hooks';
export {
  portfolioService,
  createPortfolioService,
  type PortfolioService,
  type BalanceDetail,
} from './portfolio/portfolioService';
export { usePortfolioSummary, portfolioSummary, type PortfolioSummary } from './portfolio/summary';
export { orderStore, balanceStore, positionStore } from './stores';
export { portfolioKey, PORTFOLIO_CHANNEL, type TradeStream } from './shared/stream';
export {
  parseOrderFrame,
  parseBalanceFrame,
  parseStockFrame,
  PortfolioFrame,
  type OrderFrame,
  type PortfolioStockEntry,
} from '../stream/parse/tradeFrames';
export * from './limit';
