import { flushSync, mount, unmount } from 'svelte';
import { readable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OrderNotifyListener, OrderStore } from '../../trading/orders/OrderStore';
import DoneOrdersList from './DoneOrdersList.svelte';

// The list's scroll area measures itself; the test document has no layout.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

let notify: OrderNotifyListener | undefined;
const store = {
  subscribe: (_list: unknown, n?: OrderNotifyListener) => {
    notify = n;
    return () => (notify = undefined);
  },
} as unknown as OrderStore;
const frame = (status: string) => ({ status }) as Parameters<OrderNotifyListener>[0];
const send = (status: string) => notify!(frame(status), {} as never, false, []);

const mounted: Array<ReturnType<typeof mount>> = [];
function render(props: Record<string, unknown>) {
  const target = document.createElement('div');
  document.body.appendChild(target);
  mounted.push(mount(DoneOrdersList, { target, props: { orderOptions: { store, token: readable('trading') }, ...props } }));
  flushSync();
  return target;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
  vi.useRealTimers();
});

describe('done orders', () => {
  const answer = { success: true, code: 200, data: { totalBuy: 0, totalSell: 0, vantrel: 0, vantrelP: 0, items: [] } };

  it('loads once when shown, and once per burst of matches: 300 ms after the last, 1000 ms after the first at most', async () => {
    const getOrderDone = vi.fn(async () => answer);
    render({ count: 4, getOrderDone });
    expect(getOrderDone).toHaveBeenCalledTimes(1);

    // Ten matches 50 ms apart, with other frames between: one reload, 300 ms after the last.
    for (let i = 0; i < 10; i++) {
      send('MATCHED');
      send('OPEN');
      await vi.advanceTimersByTimeAsync(50);
    }
    flushSync();
    expect(getOrderDone).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(300);
    flushSync();
    expect(getOrderDone).toHaveBeenCalledTimes(2);

    // A burst that never pauses still reloads 1000 ms after its first match.
    for (let i = 0; i < 25; i++) {
      send('MATCHED');
      await vi.advanceTimersByTimeAsync(50);
      flushSync();
      if (getOrderDone.mock.calls.length === 3) {
        expect(i).toBeLessThanOrEqual(20);
        break;
      }
    }
    expect(getOrderDone).toHaveBeenCalledTimes(3);
    // Frames of other states reload nothing.
    send('OPEN');
    send('WITHDRAWN');
    await vi.advanceTimersByTimeAsync(2000);
    flushSync();
    expect(getOrderDone).toHaveBeenCalledTimes(3);
  });

  it.each([
    { count: 0, loads: 0 },
    { count: -1, loads: 0 },
    { count: 4, loads: 1 },
  ])('with count $count it loads $loads time(s) at first', ({ count, loads }) => {
    const getOrderDone = vi.fn(async () => answer);
    render({ count, getOrderDone });
    expect(getOrderDone).toHaveBeenCalledTimes(loads);
  });

  it('"Realized" asks for sells and switches to the taller rows with P/L', async () => {
    const getOrderDone = vi.fn(async () => answer);
    const root = render({ count: 4, getOrderDone });
    const select = root.querySelector<HTMLSelectElement>('[data-testid="done-mode"]')!;
    select.value = 'realized';
    select.dispatchEvent(new Event('change'));
    flushSync();
    expect(getOrderDone).toHaveBeenLastCalledWith(expect.any(AbortSignal), undefined, undefined, 'SELL');
    expect(root.textContent).toContain('P/L');
    expect(root.textContent).toContain('Sell Price');
  });
});
