import { apiRequest, type ApiResult } from '../../session/api/apiRequest';

/**
 * The part of the catalog's company record that a search answer carries and the search rows show.
 * The live market code owns the full record; this stays a subset of it.
 */
export interface CompanySearchItem {
  code: string;
  name: string;
  logo?: string | null;
  [field: string]: unknown;
}

/**
 * GET /catalog/company/search with the query `q`. The typed text travels only as a query value, which
 * the request helper encodes; it never becomes part of the path.
 */
export function searchCompanies(query: { q: string }, signal?: AbortSignal): Promise<ApiResult<CompanySearchItem[]>> {
  return apiRequest<CompanySearchItem[]>({
    url: '/catalog/company/search',
    method: 'get',
    queries: { q: query.q },
    abortSignal: signal,
  });
}
