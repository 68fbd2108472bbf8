import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { toastQueue } from '../../shell/toast/toastStore';
import HistoryPanel from './HistoryPanel.svelte';
import type { TransactionAnalyticsService } from './transactionAnalyticsService';

const DAY = /^\d{4}-\d{2}-\d{2}$/;

// A back end that refuses a custom period whose dates are not yyyy-MM-dd, as the real one does.
function backEnd() {
  const asked: Array<{ call: string; start?: string; end?: string }> = [];
  const answer = (query: { timeType?: string; start?: string; end?: string }, data: unknown): ApiResult<never> =>
    (query.timeType === 'custom' && !(DAY.test(query.start ?? '') && DAY.test(query.end ?? ''))
      ? { success: false, code: 400, message: 'start and end must read yyyy-MM-dd' }
      : { success: true, code: 200, message: '', data }) as ApiResult<never>;
  const service = {
    getVantrel: vi.fn(async (_s: AbortSignal | undefined, q: { timeType?: string; start?: string; end?: string }) => {
      asked.push({ call: 'list', start: q.start, end: q.end });
      return answer(q, []);
    }),
    getVantrelTotal: vi.fn(async (_s: AbortSignal | undefined, q: { timeType?: string; start?: string; end?: string }) => {
      asked.push({ call: 'total', start: q.start, end: q.end });
      return answer(q, 0);
    }),
    getTrxHistory: vi.fn(async (_s: AbortSignal | undefined, q: { start: string; end: string }) => {
      asked.push({ call: 'ledger', start: q.start, end: q.end });
      return answer(q, []);
    }),
  } as unknown as TransactionAnalyticsService;
  return { service, asked };
}

const errors = () => get(toastQueue.top).concat(get(toastQueue.topRight)).filter((t) => t.variant === 'error');

let view: ReturnType<typeof mount> | undefined;
beforeEach(() => vi.useFakeTimers({ now: new Date(2026, 11, 16, 19, 30) }));
afterEach(() => {
  if (view) void unmount(view);
  view = undefined;
  document.body.innerHTML = '';
  vi.useRealTimers();
});

async function settle(ms = 0) {
  await vi.advanceTimersByTimeAsync(ms);
  flushSync();
}

describe('the history panel', () => {
  it('choosing "Custom" asks nothing before both dates are valid, and shows no error', async () => {
    const { service, asked } = backEnd();
    view = mount(HistoryPanel, { target: document.body, props: { service } });
    await settle();
    asked.length = 0;
    const before = errors().length;
    const period = document.querySelector<HTMLSelectElement>('[data-testid="realized-period"]')!;
    period.value = 'custom';
    period.dispatchEvent(new Event('change', { bubbles: true }));
    await settle();
    expect(asked).toEqual([]);
    await settle(400);
    expect(asked.length).toBeGreaterThan(0);
    expect(asked.every((a) => DAY.test(a.start ?? '') && DAY.test(a.end ?? ''))).toBe(true);
    expect(errors().length).toBe(before);
  });

  it('"Show" right after a date is picked loads the range as picked', async () => {
    const { service, asked } = backEnd();
    view = mount(HistoryPanel, { target: document.body, props: { service } });
    await settle();
    document.querySelectorAll<HTMLButtonElement>('[role="tab"]')[0]!.click();
    await settle(400);
    const start = document.querySelector<HTMLInputElement>('input[aria-label="Start date"]')!;
    start.value = '2026-03-02';
    start.dispatchEvent(new Event('change', { bubbles: true }));
    flushSync();
    document.querySelector<HTMLButtonElement>('[data-testid="ledger-show"]')!.click();
    await settle();
    expect(asked.filter((a) => a.call === 'ledger').at(-1)?.start).toBe('2026-03-02');
  });
});
