import type { ApiResult } from '../session/api/apiRequest';
import { Pager, type PageFetch } from '../shell/store/pager.svelte';
import { RESEARCH_PAGE_SIZE, type PagedQuery } from './researchService';

export type ResearchFetch = (signal: AbortSignal, query: PagedQuery) => Promise<ApiResult<unknown>>;

/**
 * The pages of a research or education list: the next page's cursor is the id of the last item held. An
 * unpaged list loads once per query.
 */
export function researchPager<T>(read: (data: unknown) => T[], paged = true, onError?: (message: string) => void) {
  return new Pager<T>({
    pageSize: RESEARCH_PAGE_SIZE,
    read,
    cursorOf: paged ? (item) => String((item as { id?: unknown }).id ?? '') : undefined,
    hasMore: paged ? undefined : () => false,
    onError,
  });
}

export const researchPages =
  (fetch: ResearchFetch, query: Omit<PagedQuery, 'c'>, paged = true): PageFetch =>
  (signal, at) =>
    fetch(signal, paged ? { ...query, c: at.cursor || undefined } : { ...query });
