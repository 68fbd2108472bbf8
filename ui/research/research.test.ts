import { describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../session/api/apiRequest';
import { researchPager, researchPages } from './researchPager';
import { readPosts, type PagedQuery, type ResearchPost } from './researchService';
import { pdfViewerAddress, premiumAmount, videoPlayerAddress, webAddress, withQuery } from './researchRules';
import { linkOfClick, sanitizeContent } from './sanitize';

describe('premium refusals', () => {
  it.each([
    ['PREMIUM_5000000', 5000000],
    ['PREMIUM_0', 0],
    ['PREMIUM_', 0],
    ['PREMIUM_abc', 0],
    ['PREMIUM_12abc', 0],
    ['PREMIUM_-5', 0],
    ['PREMIUM_1_2', 0],
    ['Research not found', null],
    ['premium_5', null],
    [undefined, null],
  ])('%s unlocks at %s', (message, amount) => {
    expect(premiumAmount(message)).toBe(amount);
  });
});

describe('framed and opened addresses', () => {
  it.each([
    ['https://x.invalid/r.pdf', 'https://x.invalid/r.pdf#toolbar=0&navpanes=0&scrollbar=0'],
    ['http://127.0.0.1:4000/r.pdf', 'http://127.0.0.1:4000/r.pdf#toolbar=0&navpanes=0&scrollbar=0'],
    ['https://x.invalid/r.pdf#page=2', 'https://x.invalid/r.pdf#page=2&toolbar=0&navpanes=0&scrollbar=0'],
    ['javascript:alert(1)', null],
    [' JavaScript:alert(1)', null],
    ['data:application/pdf;base64,JVBER', null],
    ['file:///etc/passwd', null],
    ['/relative/r.pdf', null],
    ['', null],
    [42, null],
  ])('pdf %s frames as %s', (link, framed) => {
    expect(pdfViewerAddress(link)).toBe(framed);
  });

  it.each([
    ['https://v.invalid/watch/1', 'https://v.invalid/watch/1?modestbranding=1&rel=0&showinfo=0&controls=1'],
    ['https://v.invalid/watch/1?lang=id', 'https://v.invalid/watch/1?lang=id&modestbranding=1&rel=0&showinfo=0&controls=1'],
    ['https://v.invalid/watch/1?', 'https://v.invalid/watch/1?modestbranding=1&rel=0&showinfo=0&controls=1'],
    ['https://v.invalid/watch/1#t=5', 'https://v.invalid/watch/1?modestbranding=1&rel=0&showinfo=0&controls=1#t=5'],
    ['vbscript:msgbox', null],
  ])('video %s plays as %s', (preview, framed) => {
    expect(videoPlayerAddress(preview)).toBe(framed);
  });

  it.each([
    ['https://a.invalid/x?y=1', '&'],
    ['https://a.invalid/x', '?'],
    ['https://a.invalid/x?y=1&', ''],
  ])('%s takes the separator "%s"', (url, sep) => {
    expect(withQuery(url, 'p=1')).toBe(`${url}${sep}p=1`);
  });

  it('opens outside pages only as http(s)', () => {
    expect(['https://e.invalid/a', 'mailto:a@b.c', 'tel:123', 'javascript:x', 'ftp://f'].map(webAddress)).toEqual([
      'https://e.invalid/a',
      null,
      null,
      null,
      null,
    ]);
  });
});

describe('sanitised content', () => {
  const clean = (html: string) => {
    const box = document.createElement('div');
    box.innerHTML = sanitizeContent(html);
    return box;
  };

  it('strips scripts, styles, frames, forms, handlers and script addresses', () => {
    const box = clean(
      '<p onclick="x()">a</p><script>alert(1)</script><style>p{}</style><iframe src="https://x"></iframe>' +
        '<form action="https://x"><input name="p"></form><img src="x" onerror="alert(1)">' +
        '<a href="javascript:alert(1)">j</a><a href="data:text/html,x">d</a><img src="data:image/png;base64,AA">' +
        '<svg><script>1</script></svg><p style="color:red" class="dai-btn">s</p>',
    );
    expect(box.querySelectorAll('script, style, iframe, form, input, svg').length).toBe(0);
    const attrs = [...box.querySelectorAll('*')].flatMap((el) => [...el.attributes].map((a) => `${el.tagName}.${a.name}=${a.value}`));
    expect(attrs.filter((a) => /onclick|onerror|javascript|data:|style|class/i.test(a))).toEqual([]);
    expect(box.textContent).toBe('ajds');
  });

  it('keeps formatting, lists, tables, links and pictures; links open outside', () => {
    const box = clean(
      '<h3>T</h3><p><b>b</b> <i>i</i> <u>u</u></p><ul><li>1</li></ul><ol><li>2</li></ol>' +
        '<table><tr><td colspan="2">c</td></tr></table><a href="https://r.invalid/x" target="_self">l</a>' +
        '<img src="https://r.invalid/p.png" alt="p" width="10">',
    );
    expect([...box.querySelectorAll('h3, b, i, u, ul, ol, li, table, td, a, img')].map((e) => e.tagName.toLowerCase())).toEqual(
      ['h3', 'b', 'i', 'u', 'ul', 'li', 'ol', 'li', 'table', 'td', 'a', 'img'],
    );
    const a = box.querySelector('a')!;
    expect([a.getAttribute('href'), a.getAttribute('target'), a.getAttribute('rel')]).toEqual(['https://r.invalid/x', '_blank', 'noopener noreferrer']);
    expect(box.querySelector('img')!.getAttribute('alt')).toBe('p');
    expect(box.querySelector('td')!.getAttribute('colspan')).toBe('2');
  });

  it('finds the link a click landed in', () => {
    const box = clean('<p><a href="https://r.invalid/x"><b>in</b></a> out</p>');
    expect(linkOfClick(box.querySelector('b'), box)).toBe('https://r.invalid/x');
    expect(linkOfClick(box.querySelector('p'), box)).toBeNull();
  });
});

describe('cursor paging', () => {
  const posts = (ids: number[]) => ids.map((id) => ({ id, title: `t${id}` }));
  function pager(pages: unknown[][], paged = true) {
    const calls: PagedQuery[] = [];
    const fetch = vi.fn(async (_s: AbortSignal, q: PagedQuery): Promise<ApiResult<unknown>> => {
      calls.push(q);
      const page = pages[calls.length - 1];
      return page ? { success: true, code: 200, data: page } : { success: false, code: 500, message: 'Boom' };
    });
    const onError = vi.fn();
    const p = researchPager<ResearchPost>(readPosts, paged, onError);
    return { p, calls, onError, reset: (q: Omit<PagedQuery, 'c'>) => p.reset(researchPages(fetch, q, paged)) };
  }
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it('a full page allows the next, from the last id; a short page ends it', async () => {
    const { p, calls, reset } = pager([posts([50, 40, 30, 20, 10]), posts([9, 8, 7, 6])]);
    reset({ category: '0', q: 'ANTM' });
    await settle();
    expect(p.more).toBe(true);
    p.reachedEnd();
    await settle();
    expect(p.items.map((x) => x.id)).toEqual(['50', '40', '30', '20', '10', '9', '8', '7', '6']);
    expect(p.more).toBe(false);
    p.reachedEnd();
    expect(calls).toEqual([
      { category: '0', q: 'ANTM', c: undefined },
      { category: '0', q: 'ANTM', c: '10' },
    ]);
  });

  it('a failed page is told once and asked again from the same id, not skipped', async () => {
    const { p, calls, onError, reset } = pager([posts([50, 40, 30, 20, 10])]);
    reset({});
    await settle();
    p.reachedEnd();
    await settle();
    p.reachedEnd();
    await settle();
    expect(calls.map((q) => q.c)).toEqual([undefined, '10', '10']);
    expect(onError).toHaveBeenCalledTimes(1);
    expect([p.failed, p.items.length]).toEqual([true, 5]);
  });

  it('an unpaged list loads once per query without a cursor', async () => {
    const { p, calls, reset } = pager([posts([1, 2, 3, 4, 5])], false);
    reset({ category: '31' });
    await settle();
    p.reachedEnd();
    expect([p.more, calls]).toEqual([false, [{ category: '31' }]]);
  });
});
