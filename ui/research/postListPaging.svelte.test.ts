import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it } from 'vitest';
import { useBoxHeight } from '../test-support/boxLayout';
import ResearchPostList from './ResearchPostList.svelte';
import { researchPager, researchPages } from './researchPager';
import { readPosts, type PagedQuery, type ResearchPost } from './researchService';

// Taller than two pages of five posts of 132 px.
useBoxHeight(() => 1400);

const mounted: ReturnType<typeof mount>[] = [];
afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});
const settle = async () => {
  for (let i = 0; i < 8; i++) {
    await new Promise((r) => setTimeout(r, 0));
    flushSync();
  }
};

describe('a research list whose posts fit its box', () => {
  it('keeps paging until a short page, without any scrolling', async () => {
    let next = 100;
    const asked: (string | undefined)[] = [];
    const pages = [5, 5, 2];
    const fetch = async (_s: AbortSignal, q: PagedQuery) => {
      const n = pages[asked.push(q.c) - 1] ?? 0;
      return { success: true, code: 200, data: Array.from({ length: n }, () => ({ id: next--, title: 't' })) };
    };
    const pager = researchPager<ResearchPost>(readPosts);
    const target = document.body.appendChild(document.createElement('div'));
    mounted.push(mount(ResearchPostList, { target, props: { pager } }));
    pager.reset(researchPages(fetch, {}));
    await settle();
    expect(asked).toEqual([undefined, '96', '91']);
    expect(pager.items).toHaveLength(12);
  });
});
