export { SPECIAL_BOARDS, MARKET_OVERVIEW_TABS, SECTOR_ICONS, readOverviewTab, type OverviewTab, type SpecialBoard, type Sector, type MarketIndex } from './overview';
export { DomesticMarketService, domesticMarketService } from './services';
