import { writable, type Readable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';

export interface RankingState<T> {
  rows: T[];
  /** Whether another page may exist: the last page was full. */
  more: boolean;
  loading: boolean;
}

/**
 * A ranking read a page at a time. `restart` drops the rows and cancels what is on its way, so an answer for
 * earlier filters never lands in the new list; `next` asks for the following page only when one may exist
 * and nothing is loading. A failure keeps the rows shown and is reported unless it was cancelled.
 */
export interface RankingPager<T> {
  readonly state: Readable<RankingState<T>>;
  restart(fetchPage: ((page: number, signal: AbortSignal) => Promise<ApiResult<T[]>>) | null): void;
  next(): void;
  dispose(): void;
}

export function createRankingPager<T>(pageSize: number, onError: (message: string) => void): RankingPager<T> {
  let current: RankingState<T> = { rows: [], more: true, loading: false };
  const state = writable(current);
  let fetchPage: ((page: number, signal: AbortSignal) => Promise<ApiResult<T[]>>) | null = null;
  let page = 0;
  let controller: AbortController | null = null;

  const set = (next: RankingState<T>) => state.set((current = next));

  function load() {
    if (!fetchPage) return;
    controller?.abort();
    const ctrl = (controller = new AbortController());
    set({ ...current, loading: true });
    void fetchPage(page, ctrl.signal).then((res) => {
      if (ctrl !== controller) return;
      controller = null;
      if (res.success) {
        const got = Array.isArray(res.data) ? res.data.filter((r) => r !== null && typeof r === 'object') : [];
        set({ rows: [...current.rows, ...got], more: got.length >= pageSize, loading: false });
      } else {
        // No further page is asked after a failure, so a list whose end stays in view does not ask again and again.
        set({ ...current, more: false, loading: false });
        if (!res.canceled) onError(res.message || 'Failed to load the ranking');
      }
    });
  }

  return {
    state: { subscribe: state.subscribe },
    restart(next) {
      controller?.abort();
      controller = null;
      fetchPage = next;
      page = 0;
      set({ rows: [], more: true, loading: false });
      load();
    },
    next() {
      if (!fetchPage || !current.more || current.loading || current.rows.length === 0) return;
      page += 1;
      load();
    },
    dispose() {
      controller?.abort();
      controller = null;
      fetchPage = null;
    },
  };
}
