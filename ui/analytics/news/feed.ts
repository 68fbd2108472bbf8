import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import { formatDate } from '../../shell/format/date';

export interface FeedItem {
  id: number | string;
  title: string;
  content: string;
  imageUrl?: string;
  feedDate: string;
  source: string;
  feedUrl?: string;
  stockCode?: string;
  idea?: boolean;
}

export interface FeedQuery {
  /** The id of the last item held; absent for the first page. */
  c?: string;
  /** The stock whose news is wanted. */
  keywords?: string;
  q?: string;
}

export const FEED_PAGE_SIZE = 10;
export const NO_IMAGE_FEED = '/no-image-feed.svg';

/** The back end's news feed. */
export class FeedService {
  static getNews(signal: AbortSignal, query: FeedQuery): Promise<ApiResult<FeedItem[]>> {
    // Empty values are dropped by the request.
    return apiRequest({ url: '/analytics/feed', queries: { c: query.c, keywords: query.keywords, q: query.q }, abortSignal: signal });
  }
}

const str = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');

/** The items of an answer, each with text fields; anything that is not an item with an id is dropped. */
export function readFeedItems(data: unknown): FeedItem[] {
  if (!Array.isArray(data)) return [];
  const out: FeedItem[] = [];
  for (const raw of data) {
    if (!raw || typeof raw !== 'object') continue;
    const r = raw as Record<string, unknown>;
    const id = str(r.id);
    if (!id) continue;
    out.push({
      id,
      title: str(r.title),
      content: str(r.content),
      imageUrl: str(r.imageUrl),
      feedDate: str(r.feedDate),
      source: str(r.source),
      feedUrl: str(r.feedUrl),
      stockCode: str(r.stockCode),
      idea: r.idea === true,
    });
  }
  return out;
}

/**
 * The address of an item's outside article when it may be opened: an absolute http or https address only.
 * Anything else (script, data, file, ftp, relative) is no link at all.
 */
export function feedLink(url: unknown): string | null {
  if (typeof url !== 'string' || url.trim() === '') return null;
  try {
    const parsed = new URL(url.trim());
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.href : null;
  } catch {
    return null;
  }
}

export const feedPicture = (item: Pick<FeedItem, 'imageUrl'>): string => (item.imageUrl ? item.imageUrl : NO_IMAGE_FEED);

export const feedDateText = (item: Pick<FeedItem, 'feedDate'>): string => formatDate(item.feedDate, { lang: 'id-ID' });

export type FeedClick = { kind: 'company'; code: string } | { kind: 'link'; url: string } | { kind: 'detail' };

/**
 * What a click on a list row does: a trading idea opens its stock; else an item with a link that may be
 * opened opens it; else the item's own text is shown.
 */
export function feedClick(item: FeedItem): FeedClick {
  if (item.idea && item.stockCode) return { kind: 'company', code: item.stockCode };
  const url = feedLink(item.feedUrl);
  return url ? { kind: 'link', url } : { kind: 'detail' };
}
