import { afterEach, describe, expect, it, vi } from 'vitest';
import { feedClick, feedLink, feedPicture, readFeedItems, type FeedItem, type FeedQuery } from './feed';
import { feedPager, feedPages } from './feedPager';
import { watchVisibility } from './watchVisibility';

const item = (id: number, extra: Partial<FeedItem> = {}): FeedItem => ({
  id,
  title: `t${id}`,
  content: '',
  feedDate: '2026-12-16T10:00:00+07:00',
  source: 's',
  ...extra,
});

describe('feed links', () => {
  it.each<[string, unknown, string | null]>([
    ['https', 'https://news.example.com/a?b=1', 'https://news.example.com/a?b=1'],
    ['http', 'http://news.example.com/', 'http://news.example.com/'],
    ['upper-case scheme', 'HTTPS://news.example.com/', 'https://news.example.com/'],
    ['script', 'javascript:alert(1)', null],
    ['script with spaces and case', '  JavaScript:alert(1)', null],
    ['data', 'data:text/html,<script>alert(1)</script>', null],
    ['file', 'file:///etc/passwd', null],
    ['ftp', 'ftp://files.example.com/a.pdf', null],
    ['mail is no article', 'mailto:a@example.com', null],
    ['relative', '/news/1', null],
    ['protocol-relative', '//evil.example.com/', null],
    ['empty', '', null],
    ['not a text', 42, null],
  ])('%s', (_name, url, expected) => {
    expect(feedLink(url)).toBe(expected);
  });

  it.each<[string, Partial<FeedItem>, ReturnType<typeof feedClick>]>([
    ['an idea opens its stock even with a link', { idea: true, stockCode: 'BKNU', feedUrl: 'https://a.example/' }, { kind: 'company', code: 'BKNU' }],
    ['a link opens', { feedUrl: 'https://a.example/x' }, { kind: 'link', url: 'https://a.example/x' }],
    ['a refused link shows the text instead', { feedUrl: 'javascript:alert(1)' }, { kind: 'detail' }],
    ['no link shows the text', {}, { kind: 'detail' }],
  ])('%s', (_name, extra, expected) => {
    expect(feedClick(item(1, extra))).toEqual(expected);
  });

  it('falls back to the placeholder picture and reads only items with an id', () => {
    expect(feedPicture({ imageUrl: '' })).toBe('/no-image-feed.svg');
    expect(feedPicture({ imageUrl: 'http://x/1.svg' })).toBe('http://x/1.svg');
    const read = readFeedItems([{ id: 7, title: '<b>x</b>', idea: 'yes' }, { title: 'no id' }, null, 'x']);
    expect(read).toHaveLength(1);
    expect(read[0]).toMatchObject({ id: '7', title: '<b>x</b>', content: '', idea: false });
    expect(readFeedItems({ data: [] })).toEqual([]);
  });
});

describe('feed paging', () => {
  function pagerWith(pages: FeedItem[][] | ((q: FeedQuery) => Promise<unknown>)) {
    const asked: FeedQuery[] = [];
    const errors: (string | undefined)[] = [];
    let n = 0;
    const pager = feedPager((m) => errors.push(m));
    const fetch = async (_signal: AbortSignal, query: FeedQuery) => {
      asked.push(query);
      if (typeof pages === 'function') return (await pages(query)) as never;
      return { success: true, code: 200, data: pages[n++] ?? [] } as never;
    };
    return { pager, asked, errors, reset: (query: Omit<FeedQuery, 'c'>) => pager.reset(feedPages(query, fetch)) };
  }
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it('asks for the next page by the last id and stops after a short page', async () => {
    const first = Array.from({ length: 10 }, (_, i) => item(100 - i));
    const second = Array.from({ length: 4 }, (_, i) => item(50 - i));
    const { pager, asked, reset } = pagerWith([first, second]);
    reset({ keywords: 'BKNU' });
    await settle();
    expect(pager.items).toHaveLength(10);
    expect(pager.more).toBe(true);
    pager.reachedEnd();
    await settle();
    expect(pager.items).toHaveLength(14);
    expect(pager.more).toBe(false);
    pager.reachedEnd();
    await settle();
    expect(asked).toEqual([
      { keywords: 'BKNU', c: undefined },
      { keywords: 'BKNU', c: '91' },
    ]);
  });

  it('asks for nothing while a page loads or nothing is held', async () => {
    let release: (v: unknown) => void = () => {};
    const { pager, asked, reset } = pagerWith(() => new Promise((r) => (release = r)));
    reset({});
    pager.reachedEnd();
    expect(asked).toHaveLength(1);
    release({ success: true, code: 200, data: [] });
    await settle();
    pager.reachedEnd();
    expect(asked).toHaveLength(1);
  });

  it('keeps what it holds after a failed page, tells it once and asks the same page again at the next end', async () => {
    const first = Array.from({ length: 10 }, (_, i) => item(100 - i));
    let down = 2;
    const { pager, errors, asked, reset } = pagerWith((q) =>
      Promise.resolve(q.c && down-- > 0 ? { success: false, code: 500, message: 'Server down' } : { success: true, code: 200, data: q.c ? [item(7)] : first }),
    );
    reset({});
    await settle();
    pager.reachedEnd();
    await settle();
    expect(pager.items).toHaveLength(10);
    pager.reachedEnd();
    await settle();
    expect(errors).toEqual(['Server down']);
    pager.reachedEnd();
    await settle();
    expect(asked.map((q) => q.c)).toEqual([undefined, '91', '91', '91']);
    expect(pager.items.map((i) => i.id).slice(-2)).toEqual(['91', '7']);
  });

  it('drops the answer of a load that a reset replaced', async () => {
    const releases: ((v: unknown) => void)[] = [];
    const { pager, reset } = pagerWith(() => new Promise((r) => releases.push(r)));
    reset({ q: 'a' });
    reset({ q: 'ab' });
    releases[1]!({ success: true, code: 200, data: [item(2)] });
    releases[0]!({ success: true, code: 200, data: [item(1)] });
    await settle();
    expect(pager.items.map((i) => i.id)).toEqual(['2']);
  });
});

describe('watchVisibility', () => {
  afterEach(() => vi.restoreAllMocks());

  it('reports changes only, and holds exactly one scroll listener on the element it watches', () => {
    const node = document.createElement('div');
    const a = document.createElement('div');
    const b = document.createElement('div');
    let rect = { top: 100, bottom: 110 };
    vi.spyOn(node, 'getBoundingClientRect').mockImplementation(() => rect as DOMRect);
    const adds = { a: vi.spyOn(a, 'addEventListener'), b: vi.spyOn(b, 'addEventListener') };
    const removes = { a: vi.spyOn(a, 'removeEventListener'), b: vi.spyOn(b, 'removeEventListener') };
    const seen: string[] = [];
    const params = { parent: a, onVisible: () => seen.push('in'), onInvisible: () => seen.push('out') };
    const action = watchVisibility(node, params);
    expect(seen).toEqual(['in']);
    a.dispatchEvent(new Event('scroll'));
    expect(seen).toEqual(['in']);
    rect = { top: 5000, bottom: 5010 };
    a.dispatchEvent(new Event('scroll'));
    expect(seen).toEqual(['in', 'out']);
    action.update({ ...params, parent: b });
    expect(removes.a).toHaveBeenCalledTimes(1);
    expect(adds.b).toHaveBeenCalledTimes(1);
    rect = { top: 10, bottom: 20 };
    a.dispatchEvent(new Event('scroll'));
    expect(seen).toEqual(['in', 'out']);
    b.dispatchEvent(new Event('scroll'));
    expect(seen).toEqual(['in', 'out', 'in']);
    action.destroy();
    expect(removes.b).toHaveBeenCalledTimes(1);
    rect = { top: 5000, bottom: 5010 };
    b.dispatchEvent(new Event('scroll'));
    expect(seen).toEqual(['in', 'out', 'in']);
    expect(adds.a).toHaveBeenCalledTimes(1);
  });
});
