import { catalogService } from '../../stream/live/services';
import type { Company } from '../../stream/live/types';
import { toastStore } from '../../shell/toast/toastStore';

const isCompanyRow = (row: unknown): row is Company =>
  typeof row === 'object' && row !== null && typeof (row as Company).code === 'string' && (row as Company).code !== '';

type CompanySearch = (query: { q: string }, signal?: AbortSignal) => ReturnType<typeof catalogService.search>;

/**
 * The stock typeahead's search: no request for an empty text; a failure shows the server's message
 * (nothing when it was cancelled) and gives no items. The typed text travels only as the query `q`.
 */
export async function searchStocks(
  text: string,
  signal: AbortSignal,
  search: CompanySearch = (query, s) => catalogService.search(query, s),
): Promise<Company[]> {
  if (text === '') return [];
  const answer = await search({ q: text }, signal);
  // A row without a code cannot be drawn or chosen; the back end's list is not trusted to hold only companies.
  if (answer.success) return Array.isArray(answer.data) ? answer.data.filter(isCompanyRow) : [];
  if (!answer.canceled && !signal.aborted) toastStore.error(answer.message ?? '');
  return [];
}
