import type { ApiResult } from '../session/api/apiRequest';
import { toastStore } from '../shell/toast/toastStore';
import { RESEARCH_PAGE_SIZE, type PagedQuery } from './researchService';

export type PageFetch = (signal: AbortSignal, query: PagedQuery) => Promise<ApiResult<unknown>>;

export interface CursorPagerOptions<T> {
  fetch: PageFetch;
  read: (data: unknown) => T[];
  /** The cursor that follows an item; the pager is unpaged (one load per query) without it. */
  idOf?: (item: T) => string;
  pageSize?: number;
  onError?: (message: string | undefined) => void;
}

/**
 * The pages of one query held so far. The next page's cursor is the id of the last item held; more pages
 * are assumed while a page came full. Each load has its own abort signal and cancels the one before it;
 * a late answer of a cancelled load is ignored. A failure keeps what is held.
 */
export class CursorPager<T> {
  items = $state.raw<T[]>([]);
  loading = $state(false);
  more = $state(true);
  cursor = $state('');

  #query: Omit<PagedQuery, 'c'> = {};
  #controller: AbortController | undefined;
  #o: Required<Omit<CursorPagerOptions<T>, 'idOf'>> & Pick<CursorPagerOptions<T>, 'idOf'>;

  constructor(options: CursorPagerOptions<T>) {
    this.#o = { pageSize: RESEARCH_PAGE_SIZE, onError: (m) => toastStore.error(m), ...options };
  }

  /** Empties the list and loads the first page of this query. */
  reset(query: Omit<PagedQuery, 'c'>): void {
    this.#query = query;
    this.cursor = '';
    this.more = !!this.#o.idOf;
    this.items = [];
    void this.#load();
  }

  /** The end of the list came into view: the next page, when one may follow and nothing loads. */
  reachedEnd(): void {
    const idOf = this.#o.idOf;
    if (!idOf || !this.more || this.loading || this.items.length === 0) return;
    this.cursor = idOf(this.items[this.items.length - 1]!);
    void this.#load();
  }

  /** The list set the cursor to its last item's id: that page loads (once per cursor). */
  loadAfter(cursor: string): void {
    if (!this.#o.idOf || !cursor || cursor === this.cursor) return;
    this.cursor = cursor;
    void this.#load();
  }

  /** Cancels the load in flight (the view went away). */
  stop(): void {
    this.#controller?.abort();
    this.#controller = undefined;
    this.loading = false;
  }

  async #load(): Promise<void> {
    this.#controller?.abort();
    const controller = (this.#controller = new AbortController());
    this.loading = true;
    const query: PagedQuery = this.#o.idOf ? { ...this.#query, c: this.cursor || undefined } : { ...this.#query };
    const answer = await this.#o.fetch(controller.signal, query);
    if (controller.signal.aborted) return;
    this.loading = false;
    if (answer.success) {
      const page = this.#o.read(answer.data);
      this.items = [...this.items, ...page];
      this.more = !!this.#o.idOf && page.length >= this.#o.pageSize;
    } else if (!answer.canceled) {
      this.#o.onError(answer.message);
    }
  }
}
