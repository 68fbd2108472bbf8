import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type { Pivot, TradingIdea } from './types';

/** The pivot area: levels and trading ideas; every call carries the access token. */
export class PivotService {
  static getPivot(signal: AbortSignal, code: string, options: { idea: boolean } = { idea: true }): Promise<ApiResult<Pivot>> {
    return apiRequest<Pivot>({
      url: `/analytics/pivot/${encodeURIComponent(code)}`,
      queries: { idea: options.idea ? 'true' : 'false' },
      abortSignal: signal,
    });
  }

  static getTradingIdea(signal: AbortSignal, expired: boolean, query: { p?: string; s?: string }): Promise<ApiResult<TradingIdea[]>> {
    return apiRequest<TradingIdea[]>({
      url: '/analytics/pivot/trading-idea',
      queries: { p: query.p, s: query.s, expired: expired ? 'true' : 'false' },
      abortSignal: signal,
    });
  }
}
