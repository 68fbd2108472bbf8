import { toastStore } from '../toast/toastStore';
import { searchCompanies, type CompanySearchItem } from './companySearch';

/**
 * The stock typeahead's search: no request for an empty text; a failure shows the server's message
 * (nothing when it was cancelled) and gives no items.
 */
export async function searchStocks(
  text: string,
  signal: AbortSignal,
  search: typeof searchCompanies = searchCompanies,
): Promise<CompanySearchItem[]> {
  if (text === '') return [];
  const answer = await search({ q: text }, signal);
  if (answer.success) return Array.isArray(answer.data) ? answer.data : [];
  if (!answer.canceled && !signal.aborted) toastStore.error(answer.message ?? '');
  return [];
}
