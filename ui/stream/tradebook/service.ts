import { apiRequest, REQUEST_FAILED, type ApiResult } from '../../session/api/apiRequest';
import { restPath } from '../live/services';
import type { TradeBookPrice, TradeBookTime } from './types';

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
}

export const tradeBookService = new TradeBookService();
