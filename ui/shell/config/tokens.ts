/** Local-storage key of the session's refresh token. */
export const REFRESH_TOKEN_KEY = 'app-jid';

/** Session-storage key (one window) of the trading refresh token. */
export const TRADE_REFRESH_TOKEN_KEY = 'app-tjid';
