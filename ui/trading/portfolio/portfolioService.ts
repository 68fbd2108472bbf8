import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type { Balance } from '../../stream/parse/tradeFrames';
import type { Position } from '../positions/types';
import { currentTradingToken, noTradeSession, type TradingToken } from '../shared/tradingAuth';

/** The fund-account balance and the amounts still to settle. */
export interface BalanceDetail {
  rdnBalance: number;
  cashT1: number;
  cashT2: number;
  [field: string]: unknown;
}

/** The trading account's holdings and cash; every call carries the trading token. */
export function createPortfolioService(token: TradingToken = currentTradingToken) {
  async function get<T>(url: string, abortSignal?: AbortSignal): Promise<ApiResult<T>> {
    const auth = token();
    if (!auth) return noTradeSession<T>();
    return apiRequest<T>({ url, auth, abortSignal });
  }

  return {
    getStocks: () => get<Position[]>('/portfolio/stock'),
    /** The stock's haircut in percent. */
    getStockHaircut: (code: string, abortSignal?: AbortSignal) =>
      get<number>(`/portfolio/stock/${encodeURIComponent(code)}/haircut`, abortSignal),
    getBalance: () => get<Balance>('/portfolio/balance'),
    getBalanceDetail: () => get<BalanceDetail>('/portfolio/balance/detail'),
  };
}

export type PortfolioService = ReturnType<typeof createPortfolioService>;
export const portfolioService: PortfolioService = createPortfolioService();
