import { flushSync, mount, unmount } from 'svelte';
import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ModalHost from './ModalHost.svelte';
import TestDialog from './TestDialog.test-view.svelte';
import { askConfirmation } from './askConfirmation';
import { BACKDROP_SETTLE_MS } from './backdrop';
import { modalStack, openModal } from './modalStack';
import { stubAnimations } from '../../test-support/stubAnimations';

let host: ReturnType<typeof mount>;

stubAnimations();

const layers = () => Array.from(document.querySelectorAll<HTMLElement>('[data-modal-layer]'));
/** A mouse press from `down` to `up`; its click lands on their nearest common element, as a browser's does. */
const press = (down: Element, up: Element) => {
  down.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
  up.dispatchEvent(new MouseEvent('pointerup', { bubbles: true }));
  let common: Element | null = down;
  while (common && !common.contains(up)) common = common.parentElement;
  common?.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  flushSync();
};
const keyup = (key: string) => {
  window.dispatchEvent(new KeyboardEvent('keyup', { key }));
  flushSync();
};

beforeEach(() => {
  // The page comes first in the window's root, the dialog layers after it.
  document.body.innerHTML = '<main data-testid="page"><input aria-label="opener" /></main>';
  host = mount(ModalHost, { target: document.body });
});

afterEach(() => {
  modalStack.clear();
  flushSync();
  void unmount(host);
  document.body.innerHTML = '';
});

describe('ModalHost', () => {
  it('draws every dialog with its own backdrop and tells only the top one it is open', () => {
    openModal(TestDialog, { label: 'lower' });
    openModal(TestDialog, { label: 'upper' });
    flushSync();
    expect(layers()).toHaveLength(2);
    expect(document.querySelector('[data-label=lower]')!.getAttribute('data-open')).toBe('false');
    expect(document.querySelector('[data-label=upper]')!.getAttribute('data-open')).toBe('true');
    expect(get(modalStack.activeModalRef)).toBe(layers()[1]);
  });

  it('Escape and the back event close only the top dialog', () => {
    openModal(TestDialog, { label: 'lower' });
    openModal(TestDialog, { label: 'upper' });
    flushSync();
    keyup('Escape');
    expect(layers()).toHaveLength(1);
    expect(document.querySelector('[data-label=lower]')!.getAttribute('data-open')).toBe('true');
    window.dispatchEvent(new PopStateEvent('popstate'));
    flushSync();
    expect(layers()).toHaveLength(0);
    keyup('Escape');
  });

  it('a backdrop click closes a dismissible dialog; a click inside never does', () => {
    vi.useFakeTimers();
    openModal(TestDialog, { label: 'a' });
    openModal(TestDialog, { label: 'b', dismissible: false });
    flushSync();
    vi.advanceTimersByTime(BACKDROP_SETTLE_MS);
    vi.useRealTimers();
    const click = (target: Element) => press(target, target);
    click(layers()[1]!);
    expect(layers()).toHaveLength(2);
    keyup('Escape');
    click(document.querySelector('[data-label=a]')!);
    expect(layers()).toHaveLength(1);
    click(layers()[0]!);
    expect(layers()).toHaveLength(0);
  });

  it('a backdrop closes only on a press that starts and ends on it, once the dialog has been shown a moment', () => {
    vi.useFakeTimers();
    try {
      openModal(TestDialog, { label: 'a' });
      flushSync();
      const layer = layers()[0]!;
      const inside = document.querySelector('[data-label=a]')!;
      // The second click of the double click that opened it.
      press(layer, layer);
      expect(layers()).toHaveLength(1);
      expect(layer.dataset.backdrop).toBe('settling');
      vi.advanceTimersByTime(BACKDROP_SETTLE_MS);
      expect(layer.dataset.backdrop).toBe('armed');
      for (const [down, up] of [
        [inside, layer],
        [layer, inside],
      ] as const) {
        press(down, up);
        expect(layers()).toHaveLength(1);
      }
      press(layer, layer);
      expect(layers()).toHaveLength(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it('the page and the dialogs under the top one are inert, the focus is in the top one and goes back to its opener', () => {
    const page = document.querySelector<HTMLElement>('[data-testid=page]')!;
    const opener = page.querySelector('input')!;
    opener.focus();
    openModal(TestDialog, { label: 'lower' });
    flushSync();
    expect(page.hasAttribute('inert')).toBe(true);
    const lowerLayer = layers()[0]!;
    expect(lowerLayer.contains(document.activeElement)).toBe(true);
    const lowerFocus = document.activeElement as HTMLElement;

    openModal(TestDialog, { label: 'upper' });
    flushSync();
    expect(lowerLayer.hasAttribute('inert')).toBe(true);
    expect(layers()[1]!.hasAttribute('inert')).toBe(false);
    expect(layers()[1]!.contains(document.activeElement)).toBe(true);

    keyup('Escape');
    expect(lowerLayer.hasAttribute('inert')).toBe(false);
    expect(document.activeElement).toBe(lowerFocus);
    keyup('Escape');
    expect(page.hasAttribute('inert')).toBe(false);
    expect(document.activeElement).toBe(opener);
  });

  it('an inert mark set by someone else stays when the dialogs go', () => {
    const page = document.querySelector<HTMLElement>('[data-testid=page]')!;
    page.setAttribute('inert', '');
    openModal(TestDialog, { label: 'a' });
    flushSync();
    keyup('Escape');
    expect(page.hasAttribute('inert')).toBe(true);
  });

  it('the card close button closes its dialog', () => {
    openModal(TestDialog, { label: 'a' });
    flushSync();
    document.querySelector<HTMLButtonElement>('button[aria-label=Close]')!.click();
    flushSync();
    expect(layers()).toHaveLength(0);
  });

  it('the card close button closes its own dialog, never what lies on top, and not while it is held', () => {
    const lower = openModal(TestDialog, { label: 'lower' });
    openModal(TestDialog, { label: 'upper' });
    flushSync();
    const closeOf = (label: string) =>
      document.querySelector(`[data-label=${label}]`)!.closest('[role=dialog]')!.querySelector<HTMLButtonElement>('button[aria-label=Close]')!;
    closeOf('lower').click();
    flushSync();
    expect(layers().map((l) => l.dataset.modalLayer)).toEqual([String(get(modalStack.entries)[0]!.modalId)]);
    expect(document.querySelector('[data-label=upper]')).not.toBeNull();
    expect(document.querySelector('[data-label=lower]')).toBeNull();
    expect(lower).not.toBe(get(modalStack.entries)[0]!.modalId);

    const upper = get(modalStack.entries)[0]!.modalId;
    modalStack.holdOpen(upper, true);
    flushSync();
    expect(closeOf('upper').disabled).toBe(true);
    closeOf('upper').click();
    keyup('Escape');
    expect(layers()).toHaveLength(1);
    modalStack.holdOpen(upper, false);
    flushSync();
    closeOf('upper').click();
    flushSync();
    expect(layers()).toHaveLength(0);
  });

  it('a confirmation answers true for OK and false for Escape, showing its texts', async () => {
    const yes = askConfirmation({ title: 'Withdraw', body: 'Line one\nLine two', okText: 'Withdraw all' });
    flushSync();
    expect(document.body.textContent).toContain('Line one\nLine two');
    const buttons = Array.from(document.querySelectorAll('button')).map((b) => b.textContent?.trim());
    expect(buttons).toEqual(expect.arrayContaining(['Cancel', 'Withdraw all']));
    const ok = Array.from(document.querySelectorAll('button')).find((b) => b.textContent?.trim() === 'Withdraw all')!;
    expect(document.activeElement).toBe(ok);
    ok.click();
    flushSync();
    await expect(yes).resolves.toBe(true);
    expect(layers()).toHaveLength(0);

    const no = askConfirmation({ hideNo: true });
    flushSync();
    expect(document.body.textContent).toContain('Are you sure want to continue?');
    expect(Array.from(document.querySelectorAll('button')).some((b) => b.textContent?.trim() === 'Cancel')).toBe(false);
    keyup('Escape');
    await expect(no).resolves.toBe(false);
  });
});
