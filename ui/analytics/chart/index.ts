export { PriceChartService, priceChartService, type PricePoint } from './PriceChartService';
export { PriceChartStore, PRICE_CHART_REFRESH_MS, mergePricePoints, type PriceChartCallback, type PriceChartEntry } from './PriceChartStore';
export { priceChartStore } from './stores';
export { usePriceChart, type PriceChartView } from './usePriceChart';
