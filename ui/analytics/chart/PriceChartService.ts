import { apiRequest, REQUEST_FAILED, type ApiResult } from '../../session/api/apiRequest';
import { restPath } from '../../stream/live/services';

/** One point of an intraday series; `time` is the server's text, echoed back as the cursor. */
export interface PricePoint {
  time: string;
  price: number;
}

/** The intraday price series of the trade book. */
export class PriceChartService {
  /** Points after `cursor` (all of the day's when it is empty); the composite index is "ihsg". */
  getPriceChart(code: string, cursor = ''): Promise<ApiResult<PricePoint[]>> {
    const url = restPath`/trade-book/chart/${code}/price`;
    if (url === null) return Promise.resolve({ success: false, code: 400, message: REQUEST_FAILED, canceled: false });
    return apiRequest<PricePoint[]>({ url, queries: { cursor } });
  }
}

export const priceChartService = new PriceChartService();
