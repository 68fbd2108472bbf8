import { toastStore } from '../toast/toastStore';

/** Where a page starts: its index from 0, and the cursor (the start given to `reset`, then the last item's). */
export interface PageAt {
  page: number;
  cursor: string;
}

/** What a page call answers; the back-end client's results fit it. */
export interface PageAnswer {
  success: boolean;
  data?: unknown;
  message?: string;
  canceled?: boolean;
}

export type PageFetch = (signal: AbortSignal, at: PageAt) => Promise<PageAnswer>;

export interface PagerOptions<T> {
  pageSize: number;
  /** The items of one answer's data; by default the objects of a list. */
  read?: (data: unknown) => T[];
  /**
   * The rows of one answer as sent, readable or not; by default the data when it is a list. Whether a page came
   * full is judged on these: a row `read` drops still stood in the server's page.
   */
  rows?: (data: unknown) => unknown;
  /** The cursor that follows an item, for lists paged by cursor; empty when the item has none. */
  cursorOf?: (item: T) => string;
  /** Whether another page may follow this one, from the count of rows sent; by default when they filled it. */
  hasMore?: (sent: number, data: unknown) => boolean;
  /** Called with each page taken in. */
  onPage?: (page: T[], data: unknown) => void;
  onError?: (message: string) => void;
  /** Shown when a failed answer carries no message. */
  errorText?: string;
}

export const readObjects = <T>(data: unknown): T[] =>
  Array.isArray(data) ? data.filter((x): x is T => typeof x === 'object' && x !== null) : [];

/**
 * The pages of one list held so far. The next page is asked only after a full one, and never when the cursor
 * it would start from is the one just asked (the server has nothing after it). A failed page is asked again,
 * never skipped: at the next arrival at the end or by `retry`, and its error is told once while it stands; a
 * cancellation the pager did not cause is such a failure. Each load cancels the one before it and an answer
 * that comes after that is dropped. `stop` retires the pager until the next `reset`.
 */
export class Pager<T> {
  items = $state.raw<T[]>([]);
  loading = $state(false);
  more = $state(false);
  /** The last page asked failed and is still to be asked again. */
  failed = $state(false);

  #fetch: PageFetch | null = null;
  #start = '';
  #pages = 0;
  #controller: AbortController | undefined;
  #stopped = false;
  #o: PagerOptions<T>;

  constructor(options: PagerOptions<T>) {
    this.#o = options;
  }

  /** Empties the list and asks for its first page; with `null`, the list stays empty and asks nothing. */
  reset(fetch?: PageFetch | null, start = ''): void {
    this.stop();
    this.#stopped = false;
    if (fetch !== undefined) this.#fetch = fetch;
    this.#start = start;
    this.#pages = 0;
    this.items = [];
    this.failed = false;
    this.more = !!this.#fetch;
    if (this.#fetch) void this.#load();
  }

  /** The list's end came into view: the failed page again, or the next one when it may follow. */
  reachedEnd(): void {
    if (!this.#fetch || this.#stopped || this.loading) return;
    if (this.failed || (this.more && this.#pages > 0)) void this.#load();
  }

  /** "Try Again": the failed page once more. */
  retry(): void {
    if (this.#fetch && !this.#stopped && this.failed && !this.loading) void this.#load();
  }

  /** Cancels the load in flight and asks nothing more until a `reset` (the view went away). */
  stop(): void {
    this.#stopped = true;
    this.#controller?.abort();
    this.#controller = undefined;
    this.loading = false;
  }

  /** The cursor the page after `page` would start from (the current one when no item of it has one). */
  #cursorAfter(page: T[]): string {
    const cursorOf = this.#o.cursorOf!;
    for (let i = page.length - 1; i >= 0; i--) {
      const cursor = cursorOf(page[i]!);
      if (cursor) return cursor;
    }
    return this.#at().cursor;
  }

  #at(): PageAt {
    // The last item that has a cursor: one without (a damaged row) would start the list over.
    const cursorOf = this.#o.cursorOf;
    if (this.#pages > 0 && cursorOf) {
      for (let i = this.items.length - 1; i >= 0; i--) {
        const cursor = cursorOf(this.items[i]!);
        if (cursor) return { page: this.#pages, cursor };
      }
    }
    return { page: this.#pages, cursor: this.#start };
  }

  async #load(): Promise<void> {
    this.#controller?.abort();
    const controller = (this.#controller = new AbortController());
    const fetch = this.#fetch!;
    this.loading = true;
    const at = this.#at();
    let answer: PageAnswer;
    try {
      answer = await fetch(controller.signal, at);
    } catch (e) {
      answer = { success: false, message: e instanceof Error ? e.message : undefined };
    }
    if (controller.signal.aborted || controller !== this.#controller) return;
    this.#controller = undefined;
    this.loading = false;
    if (answer.success) {
      const page = (this.#o.read ?? readObjects<T>)(answer.data);
      const rows = this.#o.rows ? this.#o.rows(answer.data) : answer.data;
      const sent = Array.isArray(rows) ? rows.length : 0;
      this.failed = false;
      if (this.#o.cursorOf && at.page > 0 && this.#cursorAfter(page) === at.cursor) {
        // Nothing after the cursor: the server answered with rows already held.
        this.more = false;
        return;
      }
      this.#pages += 1;
      this.items = [...this.items, ...page];
      this.more = this.#o.hasMore ? this.#o.hasMore(sent, answer.data) : sent >= this.#o.pageSize;
      this.#o.onPage?.(page, answer.data);
    } else {
      // Our own cancellations were dropped above: any other is a failure to be tried again.
      if (!this.failed) (this.#o.onError ?? ((m) => toastStore.error(m)))(answer.message || this.#o.errorText || 'REQUEST_FAILED');
      this.failed = true;
    }
  }
}
