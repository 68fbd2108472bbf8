import { flushSync, mount, unmount } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { catalogService } from '../../stream/live/services';
import type { Company } from '../../stream/live/types';
import type { OrderBook } from '../../stream/parse/orderBook';
import { deferred } from '../../stream/testing/market';
import OrderForm from './OrderForm.svelte';

// The form's own book comes from the window's order-book store; only its REST snapshot is held back here,
// so a test decides when the first book arrives.
let snapshots: Array<{ code: string; answer: (a: ApiResult<OrderBook>) => void }>;
const book = (bid: number, offer: number) =>
  ({
    bids: [{ price: bid, lot: 10, freq: 1 }],
    offers: [{ price: offer, lot: 10, freq: 1 }],
    totalBidLot: 10,
    totalBidFreq: 1,
    totalOfferLot: 10,
    totalOfferFreq: 1,
  }) as unknown as OrderBook;

const company = { code: 'BBCA', name: 'Bank Central', logo: '', price: { current: 1000, prev: 990 } } as Company;
const service = { createOrder: vi.fn(), updateOrder: vi.fn() };

let instance: ReturnType<typeof mount> | undefined;
let outside: HTMLInputElement;

function render(props: Record<string, unknown> = {}) {
  const target = document.createElement('div');
  document.body.appendChild(target);
  instance = mount(OrderForm, { target, props: { company, service, ...props } });
  flushSync();
  return target;
}

const fieldOf = (el: HTMLElement, caption: string) =>
  [...el.querySelectorAll('label')].find((l) => l.querySelector('span')?.textContent === caption)!.querySelector('input')!;
const settle = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
  flushSync();
};
/** The store waits a moment for the stream before it asks for the snapshot. */
async function firstBookArrives(bid: number, offer: number) {
  await vi.advanceTimersByTimeAsync(300);
  expect(snapshots.map((s) => s.code)).toContain('BBCA');
  snapshots.at(-1)!.answer({ success: true, code: 200, data: book(bid, offer), message: '' });
  await settle();
  await vi.advanceTimersByTimeAsync(100);
}
function type(field: HTMLInputElement, text: string) {
  field.focus();
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
}

beforeEach(() => {
  vi.useFakeTimers();
  snapshots = [];
  vi.spyOn(catalogService, 'getOrderBook').mockImplementation((code) => {
    const d = deferred<ApiResult<OrderBook>>();
    snapshots.push({ code, answer: d.resolve });
    return d.promise;
  });
  outside = document.createElement('input');
  document.body.appendChild(outside);
});

afterEach(() => {
  if (instance) void unmount(instance);
  instance = undefined;
  document.body.innerHTML = '';
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('order form price field', () => {
  it('takes the focus at the start and gets the best offer of the first book', async () => {
    const el = render();
    const price = fieldOf(el, 'Price');
    expect(document.activeElement).toBe(price);
    expect(price.value).toBe('1,000');
    await firstBookArrives(995, 1005);
    expect(price.value).toBe('1,005');
    expect(document.activeElement).toBe(price);
  });

  const typedIn = [
    { name: 'the Lot field', field: (el: HTMLElement) => fieldOf(el, 'Lot') },
    { name: 'a field outside the form', field: () => outside },
  ];
  it.each(typedIn)('a late first book does not take the focus from $name', async ({ field }) => {
    const el = render();
    const typing = field(el);
    type(typing, '12');
    await firstBookArrives(995, 1005);
    expect(fieldOf(el, 'Price').value).toBe('1,005');
    expect(document.activeElement).toBe(typing);
  });

  it('a form shown while the user types elsewhere leaves the focus there, also when its first book comes', async () => {
    // As when the trading session comes back after the user began typing a code in another window.
    type(outside, 'BKN');
    const el = render();
    expect(document.activeElement).toBe(outside);
    await firstBookArrives(995, 1005);
    expect(fieldOf(el, 'Price').value).toBe('1,005');
    expect(document.activeElement).toBe(outside);
  });

  it('switching the side sets the opposite best price and focuses the price field', async () => {
    const el = render();
    await firstBookArrives(995, 1005);
    const sell = [...el.querySelectorAll('button')].find((b) => b.textContent === 'Sell')!;
    sell.focus();
    sell.click();
    flushSync();
    const price = fieldOf(el, 'Price');
    expect(price.value).toBe('995');
    expect(document.activeElement).toBe(price);
  });

  it('a price picked in the book sets the field without moving the focus, and again after an edit', async () => {
    const el = render({ initPrice: 1010 });
    const form = instance as unknown as { pickPrice(p: number): void };
    const price = fieldOf(el, 'Price');
    expect(price.value).toBe('1,010');
    const lot = fieldOf(el, 'Lot');
    type(lot, '3');
    form.pickPrice(1020);
    flushSync();
    expect(price.value).toBe('1,020');
    expect(document.activeElement).toBe(lot);
    type(price, '1030');
    form.pickPrice(1020);
    flushSync();
    expect(price.value).toBe('1,020');
  });
});
