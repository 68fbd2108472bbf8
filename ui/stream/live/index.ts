export {
  MarketStatus,
  toLivePrice,
  sleep,
  type LivePrice,
  type MarketStatusInfo,
  type Company,
  type CompanyPrice,
  type Mover,
  type ServerTime,
} from './types';
export { CatalogService, MiscService, MoverService, catalogService, miscService, moverService, restPath } from './services';
export { LivePriceStore, type LivePriceStatus, type LivePriceCallback } from './livePriceStore';
export {
  MarketStatusStore,
  isMarketClosed,
  isMarketClosing,
  showsBestOrder,
  showsTheoreticalPrice,
  marketInfo,
  type MarketInfo,
  type MarketStatusCallback,
} from './marketStatusStore';
export { MoverStore, MOVER_COUNT, MOVER_REFRESH_MS, type MoverCallback } from './moverStore';
export { ServerClock, CLOCK_SYNC_MS, CLOCK_RETRY_MS, CLOCK_TICK_MS } from './serverClock';
export { livePriceStore, marketStatusStore, moverStore, serverClock } from './stores';
export { useLivePrice, useLivePrices, tickDirection, CASH_BOARD, type LivePriceView, type LivePricesView } from './useLivePrice';
export { useMarketStatus, type MarketStatusView } from './useMarketStatus';
export { useMovers, type MoversView } from './useMovers';
export { useCompany, companyRequests, type CompanyView } from './useCompany';
