import { flushSync, mount, unmount } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import CashLedger from './CashLedger.svelte';
import type { TransactionAnalyticsService } from './transactionAnalyticsService';

let view: ReturnType<typeof mount> | undefined;
afterEach(() => {
  if (view) void unmount(view);
  view = undefined;
  document.body.innerHTML = '';
});

const ITEM = { tradeDate: '2026-12-10', settleDate: '2026-12-12', amount: 150_000, notes: 'Deposit' };

describe('the cash ledger', () => {
  // A damaged answer may hold holes or other values among its items; the ledger lists the items it can read.
  it.each([
    ['a null', null],
    ['a number', 7],
    ['a text', 'row'],
  ])('lists the readable items of an answer that holds %s among them', async (_name, bad) => {
    const service = {
      getTrxHistory: vi.fn(async () => ({ success: true, code: 200, message: '', data: { initialBalance: 0, finalBalance: 150_000, items: [bad, ITEM] } }) as unknown as ApiResult<never>),
    } as unknown as TransactionAnalyticsService;
    view = mount(CashLedger, { target: document.body, props: { service, queries: { start: '2026-12-01', end: '2026-12-16' } } });
    await vi.waitFor(() => expect(service.getTrxHistory).toHaveBeenCalled());
    await Promise.resolve();
    flushSync();
    const items = document.querySelectorAll('[data-testid="ledger-item"]');
    expect(items).toHaveLength(1);
    expect(items[0]!.querySelector('[data-testid="ledger-notes"]')!.textContent).toBe('Deposit');
  });
});
