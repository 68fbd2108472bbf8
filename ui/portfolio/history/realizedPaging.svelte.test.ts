import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { useBoxHeight } from '../../test-support/boxLayout';
import RealizedGainLossList from './RealizedGainLossList.svelte';
import type { TransactionAnalyticsService } from './transactionAnalyticsService';
import type { RealizedGainLossRow } from './types';

let boxPx = 600;
useBoxHeight(() => boxPx);

let clock = 100_000;
const month = (m: string, details: number): RealizedGainLossRow[] => [
  { group: m, source: 'trade', profit: 0, date: `${m}-01`, createdAt: String(clock--) },
  ...Array.from({ length: details }, (_, i) => ({ group: m, code: `C${i}`, source: 'trade' as const, profit: 1, date: `${m}-15`, createdAt: String(clock--) })),
];

function backEnd(pages: (RealizedGainLossRow[] | 'fail' | Promise<RealizedGainLossRow[]>)[]) {
  const asked: string[] = [];
  const service = {
    getVantrel: vi.fn(async (_s: AbortSignal | undefined, q: { c?: string }): Promise<ApiResult<RealizedGainLossRow[]>> => {
      const page = await pages[asked.push(q.c ?? '') - 1];
      return page === undefined || page === 'fail' ? { success: false, code: 500, message: 'down' } : { success: true, code: 200, data: page };
    }),
  } as unknown as TransactionAnalyticsService;
  return { asked, service };
}

const mounted: ReturnType<typeof mount>[] = [];
afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});
async function show(service: TransactionAnalyticsService) {
  const target = document.body.appendChild(document.createElement('div'));
  mounted.push(mount(RealizedGainLossList, { target, props: { service, timeTab: '1M' } }));
  await settle();
  return target;
}
const settle = async () => {
  for (let i = 0; i < 5; i++) {
    await new Promise((r) => setTimeout(r, 0));
    flushSync();
  }
};

describe('the realized list pages', () => {
  it('on when a page comes under a collapsed month and the rows still fit the box', async () => {
    boxPx = 2000; // 64 rows
    const first = month('2026-12', 49);
    const second = month('2026-11', 49);
    let release: (rows: RealizedGainLossRow[]) => void = () => {};
    const { asked, service } = backEnd([first, new Promise((r) => (release = r)), month('2026-10', 3)]);
    const root = await show(service);
    // The first page fits: the second is asked at once.
    expect(asked).toEqual(['', first[49]!.createdAt]);
    // Its month folds while the second page is on its way; the page then comes and the 51 rows still fit.
    root.querySelector<HTMLButtonElement>('[data-testid="realized-group"]')!.click();
    await settle();
    release(second);
    await settle();
    expect(root.querySelectorAll('[data-testid="realized-row"]')).toHaveLength(49 + 3);
    expect(asked).toEqual(['', first[49]!.createdAt, second[49]!.createdAt]);
  });

  it('asks a failed page again at the next arrival at the end, not the one after it', async () => {
    boxPx = 600;
    const first = month('2026-12', 49);
    const { asked, service } = backEnd([first, 'fail', month('2026-11', 3)]);
    const root = await show(service);
    const fold = () => root.querySelector<HTMLButtonElement>('[data-testid="realized-group"]')!.click();
    fold();
    await settle();
    expect(asked).toEqual(['', first[49]!.createdAt]);
    expect(root.querySelector('[data-testid="page-retry"]')).not.toBeNull();
    root.querySelector<HTMLButtonElement>('[data-testid="page-retry"] button')!.click();
    await settle();
    expect(asked).toEqual(['', first[49]!.createdAt, first[49]!.createdAt]);
    expect(root.querySelectorAll('[data-testid="realized-row"]')).toHaveLength(3);
  });
});
