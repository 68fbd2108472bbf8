import { flushSync, mount, unmount } from 'svelte';
import { get, writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ModalHost from '../../shell/modal/ModalHost.svelte';
import { askConfirmation } from '../../shell/modal/askConfirmation';
import { modalStack, openModal } from '../../shell/modal/modalStack';
import { IDLE_BODY, IDLE_TITLE } from '../../shell/keys/idleTradingSignOut';
import { toastQueue } from '../../shell/toast/toastStore';
import { stubAnimations } from '../../test-support/stubAnimations';
import { deferred } from '../../stream/testing/market';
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
      expect.any(AbortSignal),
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

describe('order confirmation on the modal stack', () => {
  stubAnimations();
  let host: ReturnType<typeof mount>;
  let beneath: HTMLInputElement;
  let post: ReturnType<typeof deferred<{ success: boolean; code: number }>>;
  let service: { createOrder: ReturnType<typeof vi.fn>; updateOrder: ReturnType<typeof vi.fn> };
  let onClose: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    // The form's field under the dialog keeps the focus when the dialog opens, as after a submit by Enter.
    beneath = document.createElement('input');
    document.body.appendChild(beneath);
    beneath.focus();
    host = mount(ModalHost, { target: document.body });
    post = deferred();
    service = { createOrder: vi.fn(() => post.promise), updateOrder: vi.fn() };
    onClose = vi.fn();
    openModal(OrderConfirmDialog, { qty: 1, price: 1000, expire: 'day', company, useLimit: true, isBuy: true, form: 'ro', service, onClose });
    flushSync();
  });

  afterEach(() => {
    modalStack.clear();
    flushSync();
    void unmount(host);
  });

  const dialog = () => document.querySelector<HTMLElement>('[data-testid="order-confirm"]');
  const button = (name: string) =>
    [...dialog()!.querySelectorAll('button')].find((b) => b.textContent!.trim() === name || b.getAttribute('aria-label') === name)!;
  const enter = (at: Element, repeat = false) => {
    at.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', repeat, bubbles: true, cancelable: true }));
    flushSync();
  };

  const ownControls = [
    { name: 'Cancel', control: () => button('Cancel') },
    { name: 'the close button', control: () => button('Close') },
    { name: "Don't show again", control: () => dialog()!.querySelector('input[type=checkbox]')! as HTMLElement },
  ];
  it.each(ownControls)('Enter on $name is that control\'s, not a confirmation', async ({ control }) => {
    const el = control();
    el.focus();
    expect(document.activeElement).toBe(el);
    enter(el);
    await settle();
    expect(service.createOrder).not.toHaveBeenCalled();
  });

  it('a held Enter that opened the dialog does not confirm; a new press does, once', async () => {
    enter(beneath, true);
    enter(beneath, true);
    await settle();
    expect(service.createOrder).not.toHaveBeenCalled();
    enter(beneath);
    enter(beneath);
    await settle();
    expect(service.createOrder).toHaveBeenCalledTimes(1);
  });

  it('the idle sign-out notice opened above it: Enter on its focused OK is the notice\'s, and no order is sent', async () => {
    const answer = askConfirmation({ title: IDLE_TITLE, body: IDLE_BODY, hideNo: true });
    flushSync();
    const layers = document.querySelectorAll('[data-modal-layer]');
    const ok = [...layers[layers.length - 1].querySelectorAll('button')].find((b) => b.textContent!.trim() === 'OK')!;
    expect(document.activeElement).toBe(ok);
    const press = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
    ok.dispatchEvent(press);
    await settle();
    expect(service.createOrder).not.toHaveBeenCalled();
    // The browser turns the Enter on a button into its click.
    expect(press.defaultPrevented).toBe(false);
    ok.click();
    await expect(answer).resolves.toBe(true);
    flushSync();
    expect(dialog()).not.toBeNull();
    expect(service.createOrder).not.toHaveBeenCalled();
  });

  it('while the order is posted the dialog cannot be dismissed, and its success closes it', async () => {
    button('Buy ↵ Enter').click();
    flushSync();
    expect(service.createOrder).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Escape' }));
    const layer = document.querySelector('[data-modal-layer]')!;
    layer.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
    layer.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    window.dispatchEvent(new PopStateEvent('popstate'));
    flushSync();
    expect(dialog()).not.toBeNull();
    expect(button('Cancel').disabled).toBe(true);
    expect(button('Close').disabled).toBe(true);
    post.resolve({ success: true, code: 200 });
    await settle();
    expect(dialog()).toBeNull();
    expect(onClose).toHaveBeenCalledWith(true);
  });

  it('after a refusal Escape closes the dialog again', async () => {
    enter(beneath);
    post.resolve({ success: false, code: 400 });
    await settle();
    expect(dialog()).not.toBeNull();
    window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Escape' }));
    flushSync();
    expect(dialog()).toBeNull();
    expect(onClose).toHaveBeenCalledWith(false);
  });
});

describe('LabelValueRow', () => {
  it('shows label and value', () => {
    const el = render(LabelValueRow, { label: 'Fee', value: 'Rp 1,500' });
    expect(el.textContent!.replace(/\s+/g, ' ').trim()).toBe('Fee Rp 1,500');
  });
});
