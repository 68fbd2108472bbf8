import { toastStore } from '../../shell/toast/toastStore';
import { FEED_PAGE_SIZE, FeedService, readFeedItems, type FeedItem, type FeedQuery } from './feed';

export type FeedFetch = (signal: AbortSignal, query: FeedQuery) => ReturnType<typeof FeedService.getNews>;

/**
 * The pages of one feed query held so far. The cursor of the next page is the id of the last item held; an
 * answer shorter than a page is the last. A failure keeps what is held and leaves the cursor, so the
 * failed page is asked for again only after a reset.
 */
export class FeedPager {
  items = $state.raw<FeedItem[]>([]);
  loading = $state(false);
  more = $state(true);
  cursor = $state('');

  #query: Omit<FeedQuery, 'c'> = {};
  #controller: AbortController | undefined;
  #fetch: FeedFetch;
  #onError: (message: string | undefined) => void;

  constructor(fetch: FeedFetch = FeedService.getNews, onError: (message: string | undefined) => void = (m) => toastStore.error(m)) {
    this.#fetch = fetch;
    this.#onError = onError;
  }

  /** Starts again from the first page for this query. */
  reset(query: Omit<FeedQuery, 'c'>): void {
    this.#query = query;
    this.cursor = '';
    this.more = true;
    this.items = [];
    void this.#load();
  }

  /** The end of the list came into view: the next page, when there is one and nothing loads. */
  reachedEnd(): void {
    if (!this.more || this.loading || this.items.length === 0) return;
    this.cursor = String(this.items[this.items.length - 1]!.id);
    void this.#load();
  }

  /** Stops the load in flight (the view went away). */
  stop(): void {
    this.#controller?.abort();
    this.#controller = undefined;
    this.loading = false;
  }

  async #load(): Promise<void> {
    this.#controller?.abort();
    const controller = (this.#controller = new AbortController());
    this.loading = true;
    const answer = await this.#fetch(controller.signal, { ...this.#query, c: this.cursor || undefined });
    if (controller.signal.aborted) return;
    this.loading = false;
    if (answer.success) {
      const page = readFeedItems(answer.data);
      this.items = [...this.items, ...page];
      this.more = page.length >= FEED_PAGE_SIZE;
    } else if (!answer.canceled) {
      this.#onError(answer.message);
    }
  }
}
