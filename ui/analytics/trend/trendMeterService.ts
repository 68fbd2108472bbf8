import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type { MiddayActivity, TrendMeterDetail, TrendMeterItem, TrendMeterQuery } from './types';

/** The trend meter: the paged list and one company's reading; every call carries the access token. */
export class TrendMeterService {
  static getTrendMeters(signal: AbortSignal, query: TrendMeterQuery): Promise<ApiResult<TrendMeterItem[]>> {
    return apiRequest<TrendMeterItem[]>({
      url: '/analytics/trend-meter/',
      queries: { p: query.p, s: query.s, q: query.q, trend: query.trend },
      abortSignal: signal,
    });
  }

  /** 404 when the stock has no rating. */
  static getTrendMeterDetail(signal: AbortSignal, code: string): Promise<ApiResult<TrendMeterDetail>> {
    return apiRequest<TrendMeterDetail>({ url: `/analytics/trend-meter/${encodeURIComponent(code)}`, abortSignal: signal });
  }
}

/** The foreign investors' net buying and selling of the first session. */
export class ForeignActivityService {
  static getMiddayActivity(signal: AbortSignal, query: { p: string; s: string }): Promise<ApiResult<MiddayActivity>> {
    return apiRequest<MiddayActivity>({
      url: '/analytics/foreign/midday-activity',
      queries: { p: query.p, s: query.s },
      abortSignal: signal,
    });
  }
}
