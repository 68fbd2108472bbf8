import { lazyView, type LazyView } from '../../shell/lazy/lazyView';
import type { WidgetData, WidgetSize } from '../types';
import { MIN_SIZES } from './minSizes';

export type WidgetGroup = 'market' | 'trade' | 'insights';

/** One kind of the catalogue; `element` is absent while its view is not built, and the kind is then not offered. */
export interface CatalogueEntry {
  key: string;
  label: string;
  group: WidgetGroup;
  icon: string;
  defaultData?: WidgetData;
  defaultSize: WidgetSize;
  /** What the element gives its frame. */
  minSize: WidgetSize;
  element?: LazyView;
}

export const defaultWidgetSize: WidgetSize = { w: 325, h: 396 };

const elements = {
  orderBook: lazyView(() => import('../elements/OrderBookWidgetElement.svelte')),
  orderBookTradeBook: lazyView(() => import('../elements/OrderBookTradeBookWidgetElement.svelte')),
  orderBuySell: lazyView(() => import('../elements/OrderBuySellWidgetElement.svelte')),
  fastOrder: lazyView(() => import('../elements/FastOrderWidgetElement.svelte')),
  runningTrade: lazyView(() => import('../elements/RunningTradeWidgetElement.svelte')),
  portfolio: lazyView(() => import('../elements/PortfolioWidgetElement.svelte')),
  orderActivity: lazyView(() => import('../elements/OrderActivityWidgetElement.svelte')),
  chart: lazyView(() => import('../elements/ChartWidgetElement.svelte')),
  tradeBook: lazyView(() => import('../elements/TradeBookWidgetElement.svelte')),
  favorite: lazyView(() => import('../watchlist/WatchlistWidgetElement.svelte')),
  movers: lazyView(() => import('../elements/MoversWidgetElement.svelte')),
  marketOverview: lazyView(() => import('../elements/MarketOverviewWidget.svelte')),
  globalMarket: lazyView(() => import('../elements/GlobalMarketWidget.svelte')),
  brokerSummary: lazyView(() => import('../elements/BrokerSummaryWidgetElement.svelte')),
  tradingIdeas: lazyView(() => import('../elements/TradingIdeasWidgetElement.svelte')),
  feed: lazyView(() => import('../elements/NewsWidgetElement.svelte')),
  research: lazyView(() => import('../elements/ResearchWidgetElement.svelte')),
  education: lazyView(() => import('../elements/EducationWidgetElement.svelte')),
  trendMeter: lazyView(() => import('../elements/TrendMeterWidgetElement.svelte')),
  ihsg: lazyView(() => import('../elements/IhsgWidgetElement.svelte')),
};

const size = (w: number, h: number): WidgetSize => ({ w, h });
const antm = () => ({ share: 'ANTM' });

/** Every widget kind, in the order the Add Widget panel offers them. */
export const widgetCatalogue: readonly CatalogueEntry[] = [
  { key: 'order_book', label: 'Order Book', group: 'market', icon: 'lucide:list-ordered', defaultData: antm(), defaultSize: size(325, 396), minSize: MIN_SIZES.order_book, element: elements.orderBook },
  { key: 'order_book_trade_book', label: 'Order Book & Trade Book', group: 'market', icon: 'lucide:rows-3', defaultData: antm(), defaultSize: size(325, 530), minSize: MIN_SIZES.order_book_trade_book, element: elements.orderBookTradeBook },
  { key: 'fast_order', label: 'Fast Order', group: 'trade', icon: 'lucide:zap', defaultData: antm(), defaultSize: size(621, 616), minSize: MIN_SIZES.fast_order, element: elements.fastOrder },
  { key: 'order', label: 'Order Buy/Sell', group: 'trade', icon: 'lucide:shopping-cart', defaultData: antm(), defaultSize: size(325, 630), minSize: MIN_SIZES.order, element: elements.orderBuySell },
  { key: 'running_trade', label: 'Running Trade', group: 'market', icon: 'lucide:activity', defaultSize: size(325, 396), minSize: MIN_SIZES.running_trade, element: elements.runningTrade },
  { key: 'portfolio', label: 'Portfolio', group: 'trade', icon: 'lucide:chart-pie', defaultData: { tab: 0 }, defaultSize: size(590, 300), minSize: MIN_SIZES.portfolio, element: elements.portfolio },
  { key: 'order_list', label: 'Order List', group: 'trade', icon: 'lucide:list-checks', defaultData: { tab: 1 }, defaultSize: size(590, 300), minSize: MIN_SIZES.order_list, element: elements.portfolio },
  { key: 'order_activity', label: 'Order Activity', group: 'trade', icon: 'lucide:clipboard-check', defaultData: {}, defaultSize: size(590, 400), minSize: MIN_SIZES.order_activity, element: elements.orderActivity },
  { key: 'history', label: 'History', group: 'trade', icon: 'lucide:clock', defaultData: { tab: 3 }, defaultSize: size(590, 300), minSize: MIN_SIZES.history, element: elements.portfolio },
  { key: 'trade_book', label: 'Trade Book', group: 'market', icon: 'lucide:table', defaultData: { share: 'ANTM', tab: 'chart' }, defaultSize: size(325, 396), minSize: MIN_SIZES.trade_book, element: elements.tradeBook },
  { key: 'trading_view', label: 'Chart / TV', group: 'market', icon: 'lucide:chart-candlestick', defaultData: { share: 'ANTM', tab: 'tv' }, defaultSize: size(900, 600), minSize: MIN_SIZES.trading_view, element: elements.chart },
  { key: 'chart', label: 'Simple Chart', group: 'market', icon: 'lucide:chart-line', defaultData: antm(), defaultSize: size(325, 396), minSize: MIN_SIZES.chart, element: elements.chart },
  { key: 'mover', label: 'Movers', group: 'market', icon: 'lucide:trending-up', defaultData: { tab: 'top-gainers' }, defaultSize: size(325, 396), minSize: MIN_SIZES.mover, element: elements.movers },
  { key: 'favorite', label: 'Watchlist', group: 'market', icon: 'lucide:star', defaultSize: size(325, 396), minSize: MIN_SIZES.favorite, element: elements.favorite },
  { key: 'broker_summary', label: 'Broker Summary', group: 'market', icon: 'lucide:users', defaultData: antm(), defaultSize: size(390, 396), minSize: MIN_SIZES.broker_summary, element: elements.brokerSummary },
  { key: 'domestic', label: 'Sectors', group: 'market', icon: 'lucide:layout-grid', defaultData: { tab: 'sector' }, defaultSize: size(325, 396), minSize: MIN_SIZES.domestic, element: elements.marketOverview },
  { key: 'domestic_index', label: 'Index', group: 'market', icon: 'lucide:chart-bar', defaultData: { tab: 'index' }, defaultSize: size(325, 396), minSize: MIN_SIZES.domestic_index, element: elements.marketOverview },
  { key: 'domestic_board', label: 'Special Boards', group: 'market', icon: 'lucide:layers', defaultData: { tab: 'board' }, defaultSize: size(325, 396), minSize: MIN_SIZES.domestic_board, element: elements.marketOverview },
  { key: 'ihsg', label: 'IHSG', group: 'market', icon: 'lucide:chart-area', defaultData: {}, defaultSize: size(500, 514), minSize: MIN_SIZES.ihsg, element: elements.ihsg },
  { key: 'global', label: 'Global Market', group: 'market', icon: 'lucide:globe', defaultData: { tab: 'index' }, defaultSize: size(325, 396), minSize: MIN_SIZES.global, element: elements.globalMarket },
  { key: 'trading_idea', label: 'Daily Trading Ideas', group: 'insights', icon: 'lucide:lightbulb', defaultSize: size(325, 630), minSize: MIN_SIZES.trading_idea, element: elements.tradingIdeas },
  { key: 'feed', label: 'News', group: 'insights', icon: 'lucide:newspaper', defaultSize: size(500, 594), minSize: MIN_SIZES.feed, element: elements.feed },
  { key: 'research', label: 'Research', group: 'insights', icon: 'lucide:file-text', defaultSize: size(325, 630), minSize: MIN_SIZES.research, element: elements.research },
  { key: 'education', label: 'Educational', group: 'insights', icon: 'lucide:graduation-cap', defaultSize: size(325, 630), minSize: MIN_SIZES.education, element: elements.education },
  { key: 'trend_meter', label: 'Trend Meter', group: 'insights', icon: 'lucide:gauge', defaultSize: size(325, 630), minSize: MIN_SIZES.trend_meter, element: elements.trendMeter },
];

export const catalogueEntry = (key: string): CatalogueEntry | undefined => widgetCatalogue.find((e) => e.key === key);


/** The kinds that can be drawn: those with an element. */
export const drawableEntries = (): CatalogueEntry[] => widgetCatalogue.filter((e) => !!e.element);
