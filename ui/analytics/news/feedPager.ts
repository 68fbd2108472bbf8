import { Pager, type PageFetch } from '../../shell/store/pager.svelte';
import { FEED_PAGE_SIZE, FeedService, readFeedItems, type FeedItem, type FeedQuery } from './feed';

export type FeedFetch = (signal: AbortSignal, query: FeedQuery) => ReturnType<typeof FeedService.getNews>;

/** The feed's pages: the cursor of the next one is the id of the last item held. */
export const feedPager = (onError?: (message: string) => void) =>
  new Pager<FeedItem>({ pageSize: FEED_PAGE_SIZE, read: readFeedItems, cursorOf: (item) => String(item.id), onError });

/** The pages of one query. */
export const feedPages =
  (query: Omit<FeedQuery, 'c'>, fetch: FeedFetch = FeedService.getNews): PageFetch =>
  (signal, at) =>
    fetch(signal, { ...query, c: at.cursor || undefined });
