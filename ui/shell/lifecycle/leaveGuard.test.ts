import { afterEach, describe, expect, it, vi } from 'vitest';
import { bodyBytes, claimKeepAlive, followLeaveRisks, KEEPALIVE_BUDGET_BYTES, registerLeaveRisk, releaseKeepAlive } from './leaveGuard';
import { registerPendingWork } from './pendingWork';

const removals: Array<() => void> = [];
afterEach(() => {
  while (removals.length) removals.pop()!();
});

describe('leaving the page', () => {
  it.each([
    { name: 'nothing at risk', risks: [false], asks: false },
    { name: 'one piece at risk', risks: [false, true], asks: true },
  ])('beforeunload with $name: asks $asks, and sends the pending work when it asks', ({ risks, asks }) => {
    const work = vi.fn();
    removals.push(registerPendingWork(work));
    for (const risk of risks) removals.push(registerLeaveRisk(() => risk));
    removals.push(followLeaveRisks());
    const event = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(asks);
    expect(work).toHaveBeenCalledTimes(asks ? 1 : 0);
  });

  it('keep-alive bodies share one 64 KiB budget; what an answered request held comes back', () => {
    const big = bodyBytes('x'.repeat(40 * 1024));
    expect(big).toBe(40 * 1024);
    expect(claimKeepAlive(big)).toBe(true);
    expect(claimKeepAlive(big)).toBe(false);
    expect(claimKeepAlive(KEEPALIVE_BUDGET_BYTES - big)).toBe(true);
    releaseKeepAlive(KEEPALIVE_BUDGET_BYTES - big);
    releaseKeepAlive(big);
    expect(claimKeepAlive(KEEPALIVE_BUDGET_BYTES)).toBe(true);
    releaseKeepAlive(KEEPALIVE_BUDGET_BYTES);
    expect(bodyBytes(new FormData())).toBeGreaterThan(KEEPALIVE_BUDGET_BYTES);
  });
});
