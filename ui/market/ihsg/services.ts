import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type { ForeignDomesticActivity, MarketSummary, Pivot } from './types';

/** The market-wide day: totals per board. */
export function getMarketSummary(signal?: AbortSignal): Promise<ApiResult<MarketSummary>> {
  return apiRequest({ url: '/trade-book/trade-book/market', abortSignal: signal });
}

/** The composite's foreign and domestic activity over a range of dates ("yyyy-MM-dd"). */
export function getIhsgForeignDomestic(
  signal: AbortSignal | undefined,
  query: { start: string; end: string },
): Promise<ApiResult<ForeignDomesticActivity>> {
  return apiRequest({ url: '/analytics/broker/foreign-domestic/IHSG', queries: { ...query }, abortSignal: signal });
}

/** The composite's support and resistance levels. */
export function getIhsgPivot(signal?: AbortSignal): Promise<ApiResult<Pivot>> {
  return apiRequest({ url: '/analytics/pivot/IHSG', queries: { idea: 'false' }, abortSignal: signal });
}
