import { flushSync, mount, unmount } from 'svelte';
import { writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { stubAnimations } from '../../test-support/stubAnimations';
import type { OrderStore } from '../orders/OrderStore';
import type { Order, OrderDone } from '../orders/types';
import OrderDetailModal from './OrderDetailModal.svelte';
import { orderFigures, realizedLine } from './orderDetail';

const order = (over: Partial<Order> = {}): Order => ({
  id: 7, jatsId: '2600000055433', jatsIdInt: 0n, status: 'OPEN', code: 'BBCA', type: 'BUY', board: 'RG', price: 1000, qty: 10,
  done: 0, gtc: false, expiry: 'day', orderType: 'limit', createdAt: '2026-12-16T09:01:02+07:00', message: '', reqId: '', ...over,
});

describe('the money figures of an order', () => {
  it.each<[string, Order | undefined, { buyFee: number; sellFee: number } | undefined, Record<string, string>]>([
    ['a buy adds its fee', order(), { buyFee: 0.0015, sellFee: 0.0025 },
      { qty: '10 Lot', price: '1,000', amount: 'Rp 1,000,000', fee: 'Rp 1,500', total: 'Rp 1,001,500' }],
    ['a sell gives its fee up', order({ type: 'SELL' }), { buyFee: 0.0015, sellFee: 0.0025 },
      { amount: 'Rp 1,000,000', fee: 'Rp 2,500', total: 'Rp 997,500' }],
    ['a zero-fee account still shows its figures, with fee 0', order(), { buyFee: 0, sellFee: 0 },
      { price: '1,000', amount: 'Rp 1,000,000', fee: 'Rp 0', total: 'Rp 1,000,000' }],
    ['a fee not known shows "-"', order(), undefined, { qty: '10 Lot', price: '-', amount: '-', fee: '-', total: '-' }],
    ['a market order has no price to reckon with', order({ orderType: 'MARKET' }), { buyFee: 0.0015, sellFee: 0.0025 },
      { price: '-', amount: '-', fee: '-', total: '-' }],
    ['no order at all', undefined, { buyFee: 0.0015, sellFee: 0.0025 }, { qty: '-', price: '-', amount: '-', fee: '-', total: '-' }],
  ])('%s', (_name, o, fees, expected) => {
    expect(orderFigures(o, fees)).toMatchObject(expected);
  });

  it.each<[string, Partial<OrderDone>, string, string]>([
    ['a gain', { vantrel: 12500, vantrelP: 1.254 }, 'Realized Gain (+1.25%) +Rp 12,500', 'text-success'],
    ['a loss', { vantrel: -3000, vantrelP: -0.5 }, 'Realized Loss (-0.50%) -Rp 3,000', 'text-error'],
    ['nothing either way reads as a loss without colour', { vantrel: 0, vantrelP: 0 }, 'Realized Loss (0.00%) Rp 0', ''],
  ])('the realized line of a sell: %s', (_name, done, text, tone) => {
    expect(realizedLine({ qty: 1, amount: 0, fee: 0, total: 0, items: [], vantrel: 0, vantrelP: 0, ...done }, order({ type: 'SELL' }))).toEqual({ text, tone });
  });

  it('a buy has no realized line', () => {
    expect(realizedLine({ qty: 1, amount: 0, fee: 0, total: 0, items: [], vantrel: 5, vantrelP: 1 }, order())).toBeUndefined();
  });
});

describe('the order detail dialog', () => {
  let list = writable<Order[]>([]);
  const fakeStore = {
    subscribe(listener: (l: Order[] | undefined, loading: boolean, error: string) => void) {
      return list.subscribe((l) => listener(l, false, ''));
    },
  } as unknown as OrderStore;
  let instance: ReturnType<typeof mount> | undefined;

  beforeEach(() => {
    globalThis.ResizeObserver ??= class {
      observe() {}
      unobserve() {}
      disconnect() {}
    } as unknown as typeof ResizeObserver;
    vi.useFakeTimers();
    stubAnimations();
    list = writable<Order[]>([]);
  });
  afterEach(() => {
    if (instance) void unmount(instance);
    instance = undefined;
    document.body.innerHTML = '';
    vi.useRealTimers();
  });

  const settle = async (ms = 0) => {
    await vi.advanceTimersByTimeAsync(ms);
    flushSync();
  };

  function render(loadDone: (signal: AbortSignal, id: number) => Promise<ApiResult<OrderDone>>) {
    const target = document.createElement('div');
    document.body.appendChild(target);
    const loadQueue = vi.fn(async () => ({ success: true, code: 200, data: { idx: 2, totalIdx: 5, lotAhead: 1200 } }));
    instance = mount(OrderDetailModal, {
      target,
      props: { id: 7, loadDone, loadQueue, orderOptions: { store: fakeStore, token: writable('t') } },
    });
    flushSync();
    return { target, loadQueue };
  }

  it('shows one column without matches, then loads the executions 300 ms after a partial match', async () => {
    list.set([order()]);
    const done: OrderDone = { qty: 4, amount: 400000, fee: 600, total: 400600, vantrel: 0, vantrelP: 0, items: [{ time: '09:15:01.123', qty: 4, price: 1000 }] };
    const loadDone = vi.fn(async (_signal: AbortSignal, _id: number) => ({ success: true, code: 200, data: done }));
    const { target, loadQueue } = render(loadDone);
    await settle();
    expect(target.querySelector('[data-testid="order-done"]')).toBeNull();
    expect(target.querySelector('[data-testid="detail-queue"]')!.textContent).toContain('1,200 Lots Ahead');
    expect(target.querySelector('[data-testid="detail-queue"]')!.textContent).toContain('2 of 5 Order(s)');
    expect(loadQueue).toHaveBeenCalledWith('BBCA', '2600000055433', true, 1000, expect.any(AbortSignal));
    await settle(1999);
    expect(target.querySelector('[aria-label="Reload order queue"]')).toBeNull();
    await settle(1);
    expect(target.querySelector('[aria-label="Reload order queue"]')).not.toBeNull();
    expect(loadDone).not.toHaveBeenCalled();

    list.set([order({ done: 4 })]);
    await settle(299);
    expect(target.querySelector('[data-testid="order-done"]')).not.toBeNull();
    expect(loadDone).not.toHaveBeenCalled();
    await settle(1);
    expect(loadDone).toHaveBeenCalledTimes(1);
    expect(loadDone.mock.calls[0]![1]).toBe(7);
    expect(target.querySelector('[data-testid="done-qty"]')!.textContent).toBe('4 Lot');
    expect(target.querySelector('[data-testid="done-total"]')!.textContent).toBe('Rp 400,600');
  });

  it('a newer match aborts the executions request under way and only its answer is shown', async () => {
    list.set([order({ done: 1 })]);
    const signals: AbortSignal[] = [];
    const answers: Array<(a: ApiResult<OrderDone>) => void> = [];
    const loadDone = vi.fn((signal: AbortSignal) => {
      signals.push(signal);
      return new Promise<ApiResult<OrderDone>>((resolve) => answers.push(resolve));
    });
    const { target } = render(loadDone);
    await settle(300);
    list.set([order({ done: 3 })]);
    await settle(300);
    expect(loadDone).toHaveBeenCalledTimes(2);
    expect(signals[0]!.aborted).toBe(true);
    const rec = (qty: number): ApiResult<OrderDone> => ({ success: true, code: 200, data: { qty, amount: 0, fee: 0, total: 0, vantrel: 0, vantrelP: 0, items: [] } });
    answers[1]!(rec(3));
    answers[0]!(rec(1));
    await settle();
    expect(target.querySelector('[data-testid="done-qty"]')!.textContent).toBe('3 Lot');
  });
});
