import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import { currentTradingToken, noTradeSession, type TradingToken } from '../../trading/shared/tradingAuth';
import type { LedgerQuery, RealizedGainLossRow, RealizedQuery, TrxHistory } from './types';

/** The account's realized results and cash ledger; every call carries the trading token. */
export function createTransactionAnalyticsService(token: TradingToken = currentTradingToken) {
  async function get<T>(url: string, abortSignal: AbortSignal | undefined, queries: Record<string, string | undefined>): Promise<ApiResult<T>> {
    const auth = token();
    if (!auth) return noTradeSession<T>();
    return apiRequest<T>({ url, auth, abortSignal, queries });
  }
  return {
    getVantrel: (signal: AbortSignal | undefined, query: RealizedQuery) =>
      get<RealizedGainLossRow[]>('/analytics/transaction/profit', signal, { ...query }),
    getVantrelTotal: (signal: AbortSignal | undefined, query: Omit<RealizedQuery, 'c' | 's'>) =>
      get<number>('/analytics/transaction/profit/total', signal, { ...query }),
    getTrxHistory: (signal: AbortSignal | undefined, query: LedgerQuery) =>
      get<TrxHistory>('/analytics/transaction/trx-history', signal, { ...query }),
  };
}

export type TransactionAnalyticsService = ReturnType<typeof createTransactionAnalyticsService>;
export const transactionAnalyticsService: TransactionAnalyticsService = createTransactionAnalyticsService();
