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
  /** The cursor that follows an item, for lists paged by cursor; empty when the item has none. */
  cursorOf?: (item: T) => string;
  /** Whether another page may follow this one; by default when it came full. */
  hasMore?: (page: T[], data: unknown) => boolean;
  /** Called with each page taken in. */
  onPage?: (page: T[], data: unknown) => void;
  onError?: (message: string) => void;
  /** Shown when a failed answer carries no message. */
  errorText?: string;
}

export const readObjects = <T>(data: unknown): T[] =>
  Array.isArray(data) ? data.filter((x): x is T => typeof x === 'object' && x !== null) : [];

/**
 * The pages of one list held so far. The next page is asked only after a full one. A failed page is asked
 * again, never skipped: at the next arrival at the end or by `retry`, and its error is told once while it
 * stands. Each load cancels the one before it and an answer that comes after that is dropped.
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
  #o: PagerOptions<T>;

  constructor(options: PagerOptions<T>) {
    this.#o = options;
  }

  /** Empties the list and asks for its first page; with `null`, the list stays empty and asks nothing. */
  reset(fetch?: PageFetch | null, start = ''): void {
    this.stop();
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
    if (!this.#fetch || this.loading) return;
    if (this.failed || (this.more && this.items.length > 0)) void this.#load();
  }

  /** "Try Again": the failed page once more. */
  retry(): void {
    if (this.#fetch && this.failed && !this.loading) void this.#load();
  }

  /** Cancels the load in flight (the view went away). */
  stop(): void {
    this.#controller?.abort();
    this.#controller = undefined;
    this.loading = false;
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
    let answer: PageAnswer;
    try {
      answer = await fetch(controller.signal, this.#at());
    } catch (e) {
      answer = { success: false, message: e instanceof Error ? e.message : undefined };
    }
    if (controller.signal.aborted || controller !== this.#controller) return;
    this.#controller = undefined;
    this.loading = false;
    if (answer.success) {
      const page = (this.#o.read ?? readObjects<T>)(answer.data);
      this.#pages += 1;
      this.items = [...this.items, ...page];
      this.more = this.#o.hasMore ? this.#o.hasMore(page, answer.data) : page.length >= this.#o.pageSize;
      this.failed = false;
      this.#o.onPage?.(page, answer.data);
    } else if (!answer.canceled) {
      if (!this.failed) (this.#o.onError ?? ((m) => toastStore.error(m)))(answer.message || this.#o.errorText || 'REQUEST_FAILED');
      this.failed = true;
    }
  }
}
