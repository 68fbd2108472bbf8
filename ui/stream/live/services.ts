import { apiRequest, REQUEST_FAILED, type ApiRequestOptions, type ApiResult } from '../../session/api/apiRequest';
import type { OrderBook } from '../parse/orderBook';
import type { MarketStatusInfo } from '../parse/status';
import type { Company, CompanyPrice, Mover, ServerTime } from './types';

/**
 * A REST path with user-typed parts (stock codes) percent-encoded, so that they can never change which path
 * is asked for. Empty and dot-only parts ("." and ".." are path steps even when encoded) give null.
 */
export function restPath(strings: TemplateStringsArray, ...parts: string[]): string | null {
  let out = strings[0];
  for (let i = 0; i < parts.length; i++) {
    const part = String(parts[i] ?? '');
    if (part === '' || /^\.+$/.test(part)) return null;
    out += encodeURIComponent(part) + strings[i + 1];
  }
  return out;
}

/** Runs the request, or answers as a failed request when the path was refused. */
function request<T>(url: string | null, options: Omit<ApiRequestOptions, 'url'> = {}): Promise<ApiResult<T>> {
  if (url === null) return Promise.resolve({ success: false, code: 400, message: REQUEST_FAILED, canceled: false });
  return apiRequest<T>({ ...options, url });
}

/** The catalog area: companies, their prices and books. */
export class CatalogService {
  search(query: { q: string }, signal?: AbortSignal): Promise<ApiResult<Company[]>> {
    return apiRequest({ url: '/catalog/company/search', queries: { q: query.q }, abortSignal: signal });
  }

  getByCode(code: string): Promise<ApiResult<Company>> {
    return request(restPath`/catalog/company/${code}`);
  }

  /** `board` "TN" asks for the cash market's price; an empty one is dropped. */
  getPrice(code: string, signal?: AbortSignal, board = ''): Promise<ApiResult<CompanyPrice>> {
    return request(restPath`/catalog/company/${code}/price`, { queries: { board }, abortSignal: signal });
  }

  getPriceMany(codes: readonly string[], signal?: AbortSignal): Promise<ApiResult<Record<string, CompanyPrice>>> {
    return apiRequest({ url: '/catalog/company/price', queries: { codes: codes.join(',') }, abortSignal: signal });
  }

  getOrderBook(code: string): Promise<ApiResult<OrderBook>> {
    return request(restPath`/catalog/company/${code}/order-book`);
  }

  getCompanyProfile<T = unknown>(signal: AbortSignal | undefined, code: string): Promise<ApiResult<T>> {
    return request(restPath`/catalog/company/${code}/profile`, { abortSignal: signal });
  }

  getSpecialBoard(
    signal: AbortSignal | undefined,
    type: string,
    query: Record<string, string | number | undefined> = {},
  ): Promise<ApiResult<Company[]>> {
    return request(restPath`/catalog/company/special/${type}`, { queries: query, abortSignal: signal });
  }
}

/** The catalog's misc area: market status and server time. */
export class MiscService {
  getMarketStatus(): Promise<ApiResult<MarketStatusInfo>> {
    return apiRequest({ url: '/catalog/misc/market-status' });
  }

  getServerTime(): Promise<ApiResult<ServerTime>> {
    return apiRequest({ url: '/catalog/misc/server-time' });
  }
}

/** The movers lists of the trade book. */
export class MoverService {
  getMovers(type: string, count = 10, signal?: AbortSignal): Promise<ApiResult<Mover[]>> {
    return request(restPath`/trade-book/mover/${type}`, { queries: { count }, abortSignal: signal });
  }
}

export const catalogService = new CatalogService();
export const miscService = new MiscService();
export const moverService = new MoverService();
