import { apiRequest, REQUEST_FAILED, type ApiResult } from '../../session/api/apiRequest';
import { restPath } from '../live/services';
import type { TopStockRow, TopStocksQuery, TradeBookPrice, TradeBookTime } from './types';

function get<T>(url: string | null, queries?: Record<string, string>): Promise<ApiResult<T>> {
  if (url === null) return Promise.resolve({ success: false, code: 400, message: REQUEST_FAILED, canceled: false });
  return apiRequest<T>({ url, queries });
}

/** The trade book: a stock's executed volume by minute and by price. */
export class TradeBookService {
  getTradeBookTime(code: string, cursor: string): Promise<ApiResult<TradeBookTime>> {
    return get(restPath`/trade-book/trade-book/${code}/time`, { cursor });
  }

  /** Points of the intraday buy/sell chart. */
  getTradeBookChart(code: string, cursor: string): Promise<ApiResult<TradeBookTime>> {
    return get(restPath`/trade-book/trade-book/${code}/chart`, { cursor });
  }

  getTradeBookPrice(code: string): Promise<ApiResult<TradeBookPrice>> {
    return get(restPath`/trade-book/trade-book/${code}/price`);
  }

  /** The day's most traded stocks, a page at a time; an empty market asks for every board. */
  getTopStoks(signal: AbortSignal, query: TopStocksQuery): Promise<ApiResult<TopStockRow[]>> {
    return apiRequest<TopStockRow[]>({ url: '/trade-book/trade-book/top-stocks', queries: { ...query }, abortSignal: signal });
  }
}

export const tradeBookService = new TradeBookService();
