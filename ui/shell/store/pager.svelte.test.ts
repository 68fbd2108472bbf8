import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Pager, type PageAnswer, type PageAt } from './pager.svelte';

const SIZE = 3;
const LATENCY_MS = 50;

type Reply = 'full' | 'bare' | 'dirty' | 'same' | 'short' | 'empty' | 'fail' | 'cancel' | 'throw';
type Step = 'reset' | 'reset@Q' | 'clear' | 'end' | 'retry' | 'stop' | 'wait';

interface Case {
  name: string;
  cursor?: boolean;
  replies: Reply[];
  steps: Step[];
  asked: string[];
  items: number;
  toasts: number;
  failed?: boolean;
  more?: boolean;
  /** A `read` that keeps none of a page's items. */
  readNone?: boolean;
  /** A `hasMore` of its own: another page only after one of exactly SIZE rows sent. */
  ownHasMore?: boolean;
  /** How many pages `onPage` was told of. */
  pages?: number;
}

// Items are numbered in the order served, so a skipped or repeated page shows as a gap or a repeat.
function backEnd(replies: Reply[]) {
  let served = 0;
  let call = 0;
  return (signal: AbortSignal, at: PageAt): Promise<PageAnswer> => {
    const reply = replies[call++] ?? 'fail';
    return new Promise((resolve, reject) => {
      setTimeout(() => {
        if (reply === 'throw') return reject(new Error('boom'));
        if (reply === 'fail') return resolve({ success: false, message: `page ${at.page} failed` });
        if (reply === 'cancel' || signal.aborted) return resolve({ success: false, canceled: true });
        const n = reply === 'short' ? 1 : reply === 'empty' ? 0 : SIZE;
        // The page just served, again: a back end that ignores the cursor.
        if (reply === 'same') served -= SIZE;
        const data: unknown[] = Array.from({ length: n }, () => ({ id: `i${served++}` }));
        // A damaged last item that carries no id.
        if (reply === 'bare') data[n - 1] = { id: '' };
        // A row that is no item at all, in place of one.
        if (reply === 'dirty') data[1] = null;
        resolve({ success: true, data });
      }, LATENCY_MS);
    });
  };
}

const CASES: Case[] = [
  { name: 'pages by index until one comes short', replies: ['full', 'full', 'short'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait', 'end', 'wait'], asked: ['p0', 'p1', 'p2'], items: 7, toasts: 0, more: false },
  { name: 'an empty first page ends the list', replies: ['empty'], steps: ['reset', 'wait', 'end', 'wait'], asked: ['p0'], items: 0, toasts: 0, more: false },
  { name: 'pages by cursor: the start first, then the last item held', cursor: true, replies: ['full', 'full'], steps: ['reset@Q', 'wait', 'end', 'wait'], asked: ['p0:Q', 'p1:i2'], items: 6, toasts: 0 },
  { name: 'an item without a cursor: the next page follows the last one that has one', cursor: true, replies: ['bare', 'full'], steps: ['reset', 'wait', 'end', 'wait'], asked: ['p0:', 'p1:i1'], items: 6, toasts: 0 },
  { name: 'a failed page is asked again at the next end, not skipped', cursor: true, replies: ['full', 'fail', 'full'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait'], asked: ['p0:', 'p1:i2', 'p1:i2'], items: 6, toasts: 1, failed: false },
  { name: 'a standing failure is told once however often it is asked', replies: ['full', 'fail', 'fail', 'fail'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait', 'retry', 'wait'], asked: ['p0', 'p1', 'p1', 'p1'], items: 3, toasts: 1, failed: true },
  { name: 'a new failure after a success is told again', replies: ['full', 'fail', 'full', 'fail'], steps: ['reset', 'wait', 'end', 'wait', 'retry', 'wait', 'end', 'wait'], asked: ['p0', 'p1', 'p1', 'p2'], items: 6, toasts: 2, failed: true },
  { name: 'a failed first page is asked again by Try Again', replies: ['fail', 'full'], steps: ['reset', 'wait', 'retry', 'wait'], asked: ['p0', 'p0'], items: 3, toasts: 1, failed: false },
  { name: 'Try Again asks nothing while nothing failed', replies: ['full'], steps: ['reset', 'wait', 'retry', 'wait'], asked: ['p0'], items: 3, toasts: 0 },
  { name: 'the end while a page loads asks nothing more', replies: ['full', 'full'], steps: ['reset', 'end', 'retry', 'wait', 'end', 'end', 'wait'], asked: ['p0', 'p1'], items: 6, toasts: 0 },
  { name: 'the end of an empty list asks nothing', replies: ['empty'], steps: ['reset', 'end', 'wait', 'end', 'wait'], asked: ['p0'], items: 0, toasts: 0 },
  { name: 'a reset drops the answer on its way and starts over', replies: ['full', 'short'], steps: ['reset', 'reset', 'wait'], asked: ['p0', 'p0'], items: 1, toasts: 0, more: false },
  { name: 'a stopped load leaves nothing behind', replies: ['fail'], steps: ['reset', 'stop', 'wait'], asked: ['p0'], items: 0, toasts: 0, failed: false },
  { name: 'a cancellation the pager did not cause is a failure asked again', replies: ['full', 'cancel', 'full'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait'], asked: ['p0', 'p1', 'p1'], items: 6, toasts: 1, failed: false },
  { name: 'a first page cancelled from outside offers Try Again', replies: ['cancel', 'full'], steps: ['reset', 'wait', 'retry', 'wait'], asked: ['p0', 'p0'], items: 3, toasts: 1, failed: false },
  { name: 'a page with an unreadable row came full: the next one follows', replies: ['dirty', 'full', 'short'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait'], asked: ['p0', 'p1', 'p2'], items: 6, toasts: 0, more: false, pages: 3 },
  { name: 'a page read down to nothing came full: the next one follows', readNone: true, replies: ['full', 'full', 'short'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait'], asked: ['p0', 'p1', 'p2'], items: 0, toasts: 0, more: false, pages: 3 },
  { name: 'hasMore is asked with the rows sent, not the ones read', ownHasMore: true, replies: ['dirty', 'dirty', 'short'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait'], asked: ['p0', 'p1', 'p2'], items: 5, toasts: 0, more: false, pages: 3 },
  { name: 'a cursor that does not move ends the list', cursor: true, replies: ['full', 'same', 'full'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait', 'end', 'wait'], asked: ['p0:', 'p1:i2'], items: 3, toasts: 0, more: false, pages: 1 },
  { name: 'a stopped pager asks nothing at the end', replies: ['full', 'full'], steps: ['reset', 'wait', 'stop', 'end', 'retry', 'wait'], asked: ['p0'], items: 3, toasts: 0 },
  { name: 'a stopped pager does not try its failed page again', replies: ['fail', 'full'], steps: ['reset', 'wait', 'stop', 'retry', 'end', 'wait'], asked: ['p0'], items: 0, toasts: 1 },
  { name: 'a reset after a stop pages again', replies: ['full', 'full'], steps: ['reset', 'wait', 'stop', 'reset', 'wait'], asked: ['p0', 'p0'], items: 3, toasts: 0 },
  { name: 'a call that throws is a failure asked again', replies: ['full', 'throw', 'full'], steps: ['reset', 'wait', 'end', 'wait', 'end', 'wait'], asked: ['p0', 'p1', 'p1'], items: 6, toasts: 1 },
  { name: 'nothing is asked while there is nothing to ask', replies: ['full'], steps: ['clear', 'end', 'retry', 'wait'], asked: [], items: 0, toasts: 0, more: false },
];

describe('pager', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each(CASES)('$name', async (c) => {
    const asked: string[] = [];
    const toasts: string[] = [];
    const serve = backEnd(c.replies);
    let pages = 0;
    const pager = new Pager<{ id: string }>({
      pageSize: SIZE,
      cursorOf: c.cursor ? (item) => item.id : undefined,
      read: c.readNone ? () => [] : undefined,
      hasMore: c.ownHasMore ? (sent) => sent === SIZE : undefined,
      onPage: () => pages++,
      onError: (m) => toasts.push(m),
    });
    const fetch = (signal: AbortSignal, at: PageAt) => {
      asked.push(c.cursor ? `p${at.page}:${at.cursor}` : `p${at.page}`);
      return serve(signal, at);
    };
    for (const step of c.steps) {
      if (step === 'reset') pager.reset(fetch);
      else if (step === 'reset@Q') pager.reset(fetch, 'Q');
      else if (step === 'clear') pager.reset(null);
      else if (step === 'end') pager.reachedEnd();
      else if (step === 'retry') pager.retry();
      else if (step === 'stop') pager.stop();
      else await vi.advanceTimersByTimeAsync(LATENCY_MS);
    }
    expect(asked).toEqual(c.asked);
    expect(pager.items).toHaveLength(c.items);
    // No page is skipped or taken twice: the items held are the ones served, in order (a reset serves anew).
    const ids = pager.items.filter((i) => i.id).map((i) => Number(i.id.slice(1)));
    expect(ids).toEqual([...ids].sort((a, b) => a - b));
    expect(new Set(ids).size).toBe(ids.length);
    expect(toasts).toHaveLength(c.toasts);
    if (c.failed !== undefined) expect(pager.failed).toBe(c.failed);
    if (c.more !== undefined) expect(pager.more).toBe(c.more);
    if (c.pages !== undefined) expect(pages).toBe(c.pages);
    expect(pager.loading).toBe(false);
  });

  it('tells a failure with the server message, or the fallback when there is none', async () => {
    const toasts: string[] = [];
    const pager = new Pager({ pageSize: SIZE, errorText: 'Failed to load', onError: (m) => toasts.push(m) });
    pager.reset(async () => ({ success: false, message: 'Server busy' }));
    await vi.advanceTimersByTimeAsync(0);
    pager.reset(async () => ({ success: false }));
    await vi.advanceTimersByTimeAsync(0);
    expect(toasts).toEqual(['Server busy', 'Failed to load']);
  });
});
