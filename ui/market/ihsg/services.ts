import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type { MarketSummary } from './types';

/** The market-wide day: totals per board. */
export function getMarketSummary(signal?: AbortSignal): Promise<ApiResult<MarketSummary>> {
  return apiRequest({ url: '/trade-book/trade-book/market', abortSignal: signal });
}
