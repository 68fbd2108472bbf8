import { get, writable } from 'svelte/store';
import { describe, expect, it } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import type { BalanceDetail } from '../../trading/portfolio/portfolioService';
import { followBalanceDetail } from './balanceDetail';

function pendingLoads() {
  const waiting: Array<(answer: ApiResult<BalanceDetail>) => void> = [];
  const load = () => new Promise<ApiResult<BalanceDetail>>((resolve) => waiting.push(resolve));
  const answer = async (i: number, rdnBalance: number | null) => {
    waiting[i]!(
      (rdnBalance === null
        ? { success: false, code: 500, message: 'down' }
        : { success: true, code: 200, message: '', data: { rdnBalance } }) as ApiResult<BalanceDetail>,
    );
    await Promise.resolve();
    await Promise.resolve();
  };
  return { load, answer, waiting };
}

describe('the portfolio page balance detail', () => {
  it('keeps its figures across a token refresh until the new answer, drops a late answer, and clears with the session', async () => {
    const token = writable('');
    const { load, answer, waiting } = pendingLoads();
    const detail = followBalanceDetail(token, load);
    const seen: Array<number | undefined> = [];
    const stop = detail.subscribe((d) => seen.push(d?.rdnBalance));

    token.set('t1');
    await answer(0, 1_000);
    expect(get(detail)?.rdnBalance).toBe(1_000);

    token.set('t2');
    expect(waiting).toHaveLength(2);
    expect(get(detail)?.rdnBalance).toBe(1_000);
    token.set('t3');
    await answer(1, 2_000); // for t2, already replaced
    expect(get(detail)?.rdnBalance).toBe(1_000);
    await answer(2, null); // a failure keeps what is shown
    expect(get(detail)?.rdnBalance).toBe(1_000);
    token.set('t4');
    await answer(3, 3_000);
    expect(get(detail)?.rdnBalance).toBe(3_000);

    token.set('');
    expect(get(detail)).toBeUndefined();
    expect(seen).toEqual([undefined, 1_000, 3_000, undefined]);
    stop();
  });
});
