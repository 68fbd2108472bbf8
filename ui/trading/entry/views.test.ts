import { flushSync, mount, unmount } from 'svelte';
import { get, writable } from 'svelte/store';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toastQueue } from '../../shell/toast/toastStore';
import type { Company } from '../../stream/live/types';
import OrderConfirmDialog from './OrderConfirmDialog.svelte';
import LabelValueRow from './LabelValueRow.svelte';

const mounted: Array<ReturnType<typeof mount>> = [];
function render(component: unknown, props: Record<string, unknown>): HTMLElement {
  const target = document.createElement('div');
  document.body.appendChild(target);
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  mounted.push(mount(component as any, { target, props }));
  flushSync();
  return target;
}

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});

const company = { code: 'BBCA', name: 'Bank Central', logo: '', price: { current: 1000, prev: 990 } } as Company;
const rows = (el: HTMLElement) =>
  [...el.querySelectorAll('.justify-between')].map((r) => r.textContent!.replace(/\s+/g, ' ').trim());
const settle = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
  flushSync();
};

describe('order confirmation', () => {
  it('shows a market buy at the live best price and posts it with the form tag', async () => {
    const service = {
      createOrder: vi.fn().mockResolvedValue({ success: true, code: 200 }),
      updateOrder: vi.fn(),
    };
    const best = writable(1005);
    const el = render(OrderConfirmDialog, {
      qty: 2,
      price: 900,
      expire: 'fak',
      company,
      useLimit: true,
      market: best,
      isBuy: true,
      split: { count: 1 },
      form: 'ro',
      service,
    });
    best.set(1010);
    flushSync();
    expect(rows(el)).toEqual(
      expect.arrayContaining(['Order Type Buy with Market Order', 'Price Estimate 1,010', 'Qty Split 1 | 2 Lot', 'Amount Rp 202,000']),
    );
    (el.querySelector('[data-testid="confirm-send"]') as HTMLButtonElement).click();
    await settle();
    expect(service.createOrder).toHaveBeenCalledWith(
      expect.objectContaining({ price: 1010, qty: 2, orderType: 'market', split: 1, splitMin: 0, splitMax: 0, isBuy: true }),
      'ro',
    );
  });

  it('a refusal shows the server text at the top and the dialog stays', async () => {
    const onClose = vi.fn();
    const service = {
      createOrder: vi.fn().mockResolvedValue({ success: false, code: 400, message: 'Order rejected: price out of range' }),
      updateOrder: vi.fn(),
    };
    const el = render(OrderConfirmDialog, {
      qty: 1,
      price: 1000,
      expire: 'gtc',
      gtc: true,
      company,
      useLimit: true,
      isBuy: false,
      form: 'ro',
      service,
      onClose,
    });
    expect(el.querySelector('[data-testid="gtc-notice"]')!.textContent).toContain('Dengan klik "Sell"');
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await settle();
    expect(get(toastQueue.top).map((t) => [t.variant, t.message])).toContainEqual(['error', 'Order rejected: price out of range']);
    expect(el.querySelector('[data-testid="order-confirm"]')).not.toBeNull();
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('LabelValueRow', () => {
  it('shows label and value', () => {
    const el = render(LabelValueRow, { label: 'Fee', value: 'Rp 1,500' });
    expect(el.textContent!.replace(/\s+/g, ' ').trim()).toBe('Fee Rp 1,500');
  });
});
