import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import { currentTradingToken, noTradeSession, type TradingToken } from '../../trading/shared/tradingAuth';
import type { CashHistoryItem, CashHistoryType } from './types';

/** Withdrawals and the cash history; every call carries the trading token. */
export function createCashService(token: TradingToken = currentTradingToken) {
  return {
    async getCashHistory(type: CashHistoryType, abortSignal?: AbortSignal): Promise<ApiResult<CashHistoryItem[]>> {
      const auth = token();
      if (!auth) return noTradeSession<CashHistoryItem[]>();
      return apiRequest<CashHistoryItem[]>({ url: '/portfolio/cash/history', queries: { type }, auth, abortSignal });
    },
    async createWithdrawal(amount: number, abortSignal?: AbortSignal): Promise<ApiResult<unknown>> {
      const auth = token();
      if (!auth) return noTradeSession();
      return apiRequest({ url: '/portfolio/cash/withdrawal', method: 'post', payload: { amount }, auth, abortSignal });
    },
  };
}

export type CashService = ReturnType<typeof createCashService>;
export const cashService: CashService = createCashService();
