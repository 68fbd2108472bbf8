import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../session/api/apiRequest';
import { useTradingSim } from '../test-support/tradingSim';
import { stubAnimations } from '../test-support/stubAnimations';
import type { Position } from '../trading/positions/types';
import PortfolioDetailModal from './detail/PortfolioDetailModal.svelte';
import { EXPIRED_NOTE } from './detail/detail';
import { createExerciseService } from './exercise/exerciseService';
import type { Exercise } from './exercise/types';

const signedIn = useTradingSim();
const trading = () => signedIn.tradeToken;
const mounted: Array<ReturnType<typeof mount>> = [];

beforeAll(() => stubAnimations());

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});

const OFFER = { code: 'ABCD-R', redeemPrice: 125, startDate: '2026-12-01', expireDate: '2026-12-20' };
const RIGHT: Position = { code: 'ABCD-R', available: 1000, total: 1500, avgPrice: 10, price: 12 };

async function until(check: () => boolean) {
  for (let i = 0; i < 100 && !check(); i++) {
    await new Promise((r) => setTimeout(r, 20));
    flushSync();
  }
}

describe('exercise offers through the service', () => {
  it('answers the offer of a code on the trading token, and nothing for a code without one', async () => {
    const service = createExerciseService(trading);
    expect((await service.getExercise('ABCD-R')).success).toBe(false);
    await signedIn.sim.control('/portfolio/exercise', OFFER);
    const answer = await service.getExercise('ABCD-R');
    expect(answer.success).toBe(true);
    expect(answer.data).toMatchObject(OFFER);
    // No trading session: nothing is sent.
    expect((await createExerciseService(() => '').getExercise('ABCD-R')).success).toBe(false);
  });

  it.each([
    // The last day of the period still allows an exercise until midnight in Jakarta.
    ['2026-12-20T23:59:00+07:00', false],
    ['2026-12-21T00:01:00+07:00', true],
  ])('the detail dialog of a right at %s: period over %s', async (now, over) => {
    await signedIn.sim.control('/portfolio/exercise', OFFER);
    const target = document.createElement('div');
    document.body.appendChild(target);
    mounted.push(
      mount(PortfolioDetailModal, {
        target,
        props: { stock: RIGHT, exercises: createExerciseService(trading), now: () => new Date(now).getTime() },
      }),
    );
    const rows = () => [...target.querySelectorAll('[data-testid="detail-row"]')].map((r) => r.textContent!.replace(/\s+/g, ' ').trim());
    await until(() => rows().some((r) => r.startsWith('Exercise Price 125')));
    expect(rows()).toContain('Exercise Price 125');
    expect(rows().find((r) => r.startsWith('Period Date'))).toMatch(/^Period Date 01 .*2026 - 20 .*2026$/);
    const buttons = [...target.querySelectorAll('[data-testid="detail-actions"] button')].map((b) => b.textContent!.trim());
    if (over) {
      expect(target.querySelector('[data-testid="expired-note"]')!.textContent!.trim()).toBe(EXPIRED_NOTE);
      expect(buttons).toEqual([]);
    } else {
      expect(target.querySelector('[data-testid="expired-note"]')).toBeNull();
      expect(buttons).toEqual(['Buy', 'Sell', 'Exercise']);
    }
  });

  it('an ordinary stock: Buy and a wide Sell, no exercise section, and a failed look-up shows nothing', async () => {
    const target = document.createElement('div');
    document.body.appendChild(target);
    const stock: Position = { code: 'BBCA', available: 1000, total: 1250, avgPrice: 9000, price: 9100 };
    mounted.push(mount(PortfolioDetailModal, { target, props: { stock, exercises: createExerciseService(trading) } }));
    flushSync();
    const rows = [...target.querySelectorAll('[data-testid="detail-row"]')].map((r) => r.textContent!.replace(/\s+/g, ' ').trim());
    expect(rows).toEqual([
      'Balance Shares 12.5',
      'Available Shares 0',
      'Average Price 9,000',
      'Current Price 9,100',
      'Invested 11,250,000',
      'Market Value 11,375,000',
      'Potential P&L +125,000',
      'Percentage +1.11%',
    ]);
    expect(target.querySelector('[data-testid="exercise-details"]')).toBeNull();
    const buttons = [...target.querySelectorAll('[data-testid="detail-actions"] button')];
    expect(buttons.map((b) => [b.textContent!.trim(), b.className.includes('flex-1')])).toEqual([
      ['Buy', false],
      ['Sell', true],
    ]);
  });
});

describe('the detail dialog going away', () => {
  // What a late answer does once the look-up is cancelled is checked with the look-up itself (figures.test.ts).
  it('aborts its look-up and calls onClose once', async () => {
    let signal: AbortSignal | undefined;
    const exercises = {
      getExercise: (_code: string, s?: AbortSignal) => {
        signal = s;
        return new Promise<ApiResult<Exercise>>(() => {});
      },
    };
    const onClose = vi.fn();
    const target = document.createElement('div');
    document.body.appendChild(target);
    const view = mount(PortfolioDetailModal, { target, props: { stock: RIGHT, exercises, onClose } });
    flushSync();
    expect(signal?.aborted).toBe(false);
    await unmount(view);
    expect(signal?.aborted).toBe(true);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
