import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type {
  Broker,
  BrokerActivityRow,
  BrokerQuery,
  BrokerRank,
  BrokerSummary,
  ForeignDomesticActivity,
  TopStockHistoryRow,
} from './types';

const pick = (query: BrokerQuery, keys: readonly (keyof BrokerQuery)[]) =>
  Object.fromEntries(keys.map((k) => [k, query[k]]));

/** The broker-analytics area; every call carries the access token. */
export class BrokerAnalyticsService {
  static getBrokerSummary(signal: AbortSignal, code: string, query: BrokerQuery): Promise<ApiResult<BrokerSummary>> {
    return apiRequest<BrokerSummary>({
      url: `/analytics/broker/summary/${encodeURIComponent(code)}`,
      queries: pick(query, ['start', 'end', 'market', 'net', 'investor']),
      abortSignal: signal,
    });
  }

  static getBrokerActivity(signal: AbortSignal, broker: string, query: BrokerQuery): Promise<ApiResult<BrokerActivityRow[]>> {
    return apiRequest<BrokerActivityRow[]>({
      url: `/analytics/broker/activity/${encodeURIComponent(broker)}`,
      queries: pick(query, ['start', 'end', 'investor', 'market', 'p', 's', 'net']),
      abortSignal: signal,
    });
  }

  static getTopStocks(signal: AbortSignal, query: BrokerQuery): Promise<ApiResult<TopStockHistoryRow[]>> {
    return apiRequest<TopStockHistoryRow[]>({
      url: '/analytics/broker/top-stocks',
      queries: pick(query, ['p', 's', 'market', 'start', 'end']),
      abortSignal: signal,
    });
  }

  static getBrokers(): Promise<ApiResult<Broker[]>> {
    return apiRequest<Broker[]>({ url: '/analytics/broker' });
  }

  static getBrokerRanks(signal: AbortSignal, query: BrokerQuery): Promise<ApiResult<BrokerRank[]>> {
    return apiRequest<BrokerRank[]>({
      url: '/analytics/broker/rank',
      queries: pick(query, ['start', 'end', 'market']),
      abortSignal: signal,
    });
  }

  /** Dates as the date range picker gives them ("yyyy-MM-dd"). */
  static getForeignDomestic(
    signal: AbortSignal,
    code: string,
    query: Pick<BrokerQuery, 'start' | 'end'>,
  ): Promise<ApiResult<ForeignDomesticActivity>> {
    return apiRequest<ForeignDomesticActivity>({
      url: `/analytics/broker/foreign-domestic/${encodeURIComponent(code)}`,
      queries: pick(query, ['start', 'end']),
      abortSignal: signal,
    });
  }
}
