import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import { NO_TRADE_SESSION } from '../../session/sessionStore';
import { PORTFOLIO_ID, type Watchlist } from './types';

type Request = typeof apiRequest;

export interface WatchlistRecord {
  name: string;
  /** Codes, in order: always the whole list. */
  items: string[];
  sortBy: string;
}

const base = '/workspace/watchlist';
// Ids come from the server's answers; whatever they hold, they stay one path segment.
const seg = (id: string) => encodeURIComponent(id);

/**
 * The portfolio list lives in the trading area: without a trading token the request helper would fall back
 * to the access token, which that area refuses with a 401 that ends the session. Such a call is not sent.
 */
function withToken<T>(id: string, token: string | undefined, send: () => Promise<ApiResult<T>>): Promise<ApiResult<T>> {
  if (id === PORTFOLIO_ID && !token) return Promise.resolve({ success: false, code: 401, message: NO_TRADE_SESSION, canceled: false });
  return send();
}

/** The watchlist area of the back end; the session's access token unless a token is given. */
export function createWatchlistService(request: Request = apiRequest) {
  return {
    create: (record: WatchlistRecord, abortSignal?: AbortSignal) => request<Watchlist>({ url: base, method: 'post', payload: record, abortSignal }),
    rename: (id: string, name: string, abortSignal?: AbortSignal) =>
      request<Watchlist>({ url: `${base}/${seg(id)}/rename`, method: 'put', payload: { name }, abortSignal }),
    getFavoriteById: (id: string, token?: string) =>
      withToken(id, token, () => request<Watchlist>({ url: `${base}/${seg(id)}`, auth: token || undefined })),
    getFavorites: () => request<Watchlist[]>({ url: base }),
    update: (id: string, record: WatchlistRecord, token?: string) =>
      withToken(id, token, () =>
        request<Watchlist>({ url: `${base}/${seg(id)}`, method: 'put', payload: { items: record.items, name: record.name, sortBy: record.sortBy }, auth: token || undefined }),
      ),
    delete: (id: string) => request({ url: `${base}/${seg(id)}`, method: 'delete' }),
  };
}

export type WatchlistServiceApi = ReturnType<typeof createWatchlistService>;

export const WatchlistService: WatchlistServiceApi = createWatchlistService();
