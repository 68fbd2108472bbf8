import { priceChartService } from './PriceChartService';
import { PriceChartStore } from './PriceChartStore';

/** The window's one intraday price store, shared by all of its charts. */
export const priceChartStore = new PriceChartStore((code, cursor) => priceChartService.getPriceChart(code, cursor));
