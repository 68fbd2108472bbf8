import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { modalStack, openModal, type ModalView } from '../../shell/modal';
import { catalogService } from '../../stream/live/services';
import type { Company } from '../../stream/live/types';
import { stubAnimations } from '../../test-support/stubAnimations';
import { companySearchBus } from '../../shell/search/companySearchBus';
import Harness from './TopBarSearchHarness.test-view.svelte';

const requests: string[] = [];
const answer = (q: string) => {
  requests.push(q);
  const data = [
    { code: 'BBCA', name: 'Bank Central Asia', logo: '' },
    { code: 'BBNI', name: 'Bank Negara Indonesia', logo: '' },
  ] as Company[];
  return Promise.resolve({ success: true, code: 200, message: '', data });
};

beforeAll(async () => {
  // The results popup's code is fetched when the search first opens: read once here, so that fetch is
  // answered at once and the fake clock never waits on a file.
  await import('./StockSearchPopup.svelte');
  // jsdom lacks these; the dropdown's scroll area and transitions use them.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
  stubAnimations();
  Element.prototype.scrollIntoView ??= function () {};
});

let view: ReturnType<typeof mount> | undefined;
const cleanups: Array<() => void> = [];

beforeEach(() => {
  vi.useFakeTimers();
  requests.length = 0;
  vi.spyOn(catalogService, 'search').mockImplementation(({ q }) => answer(q));
});

afterEach(async () => {
  cleanups.splice(0).forEach((f) => f());
  modalStack.clear();
  if (view) await unmount(view);
  view = undefined;
  document.body.innerHTML = '';
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function render(props: { openStockWindow: (code: string) => void; stockWindowShowing?: boolean }) {
  view = mount(Harness, { target: document.body, props });
  flushSync();
}

const isOpen = () => document.querySelector('[data-search-open]')!.textContent === 'true';
const field = () => document.querySelector<HTMLInputElement>('input[placeholder="Search symbols"]')!;
const keydown = (key: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  document.activeElement?.dispatchEvent(event) ?? document.dispatchEvent(event);
  flushSync();
  return event;
};
async function typeText(text: string) {
  const input = field();
  for (let i = 1; i <= text.length; i++) {
    input.value = text.slice(0, i);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    await vi.advanceTimersByTimeAsync(50);
  }
}

describe('top-bar symbol search', () => {
  it('Ctrl+K opens it; three letters send one search; Enter hands the highlighted code to the stock window', async () => {
    const openStockWindow = vi.fn();
    render({ openStockWindow });
    expect(keydown('K', { ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(true);
    expect(isOpen()).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(document.activeElement).toBe(field());

    await typeText('bbc');
    // Typing keeps the caret after the text; only the opening selected it.
    expect([field().selectionStart, field().selectionEnd]).toEqual([3, 3]);
    await vi.advanceTimersByTimeAsync(300);
    flushSync();
    expect(requests).toEqual(['bbc']);
    expect(document.querySelectorAll('[data-stock-row]')).toHaveLength(2);

    keydown('ArrowDown');
    const enter = keydown('Enter');
    expect(enter.defaultPrevented).toBe(true);
    expect(openStockWindow).toHaveBeenCalledWith('BBNI');
    expect(isOpen()).toBe(false);
  });

  it('a page listening on the bus takes the submitted text, and no stock window opens', async () => {
    const openStockWindow = vi.fn();
    const got: string[] = [];
    cleanups.push(companySearchBus.onCompanySearch((code) => got.push(code)));
    render({ openStockWindow });
    companySearchBus.focusSearch();
    flushSync();
    expect(isOpen()).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    await typeText('tlkm');
    // Enter before the results: the field's form takes it.
    field().form!.requestSubmit();
    flushSync();
    expect(got).toEqual(['tlkm']);
    expect(openStockWindow).not.toHaveBeenCalled();
    expect(isOpen()).toBe(false);
  });

  it('Escape closes it and keeps its default; Ctrl+K waits for the stock window and for an open dialog', async () => {
    const openStockWindow = vi.fn();
    render({ openStockWindow, stockWindowShowing: true });
    keydown('k', { ctrlKey: true });
    expect(isOpen()).toBe(false);
    await unmount(view!);
    render({ openStockWindow });
    openModal((() => {}) as unknown as ModalView);
    expect(keydown('k', { metaKey: true }).defaultPrevented).toBe(true);
    expect(isOpen()).toBe(false);
    modalStack.close();
    keydown('k', { metaKey: true });
    expect(isOpen()).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(keydown('Escape').defaultPrevented).toBe(false);
    expect(isOpen()).toBe(false);
  });
});
