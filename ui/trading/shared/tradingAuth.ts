import type { ApiResult } from '../../session/api/apiRequest';
import { NO_TRADE_SESSION, sessionStore } from '../../session/sessionStore';

/** The trading token of the window's trading session; empty without one. */
export type TradingToken = () => string;

export const currentTradingToken: TradingToken = () => sessionStore.currentTrade()?.token ?? '';

/**
 * Without a trading token the request helper would send the access token instead, which the trading area
 * refuses with a 401 that ends the whole session; so such a call is not sent at all.
 */
export function noTradeSession<T>(): ApiResult<T> {
  return { success: false, code: 401, message: NO_TRADE_SESSION, canceled: false };
}
