import { flushSync, mount, unmount } from 'svelte';
import { writable } from 'svelte/store';
import { afterEach, describe, expect, it } from 'vitest';
import { formatRupiah } from '../../shell/format/number';
import { createMaskingRegistry, MASKED_CLASS, signed } from './registry';
import AssetSummaryStandIn from './MaskedFigures.test-view.svelte';

const mounted: Array<ReturnType<typeof mount>> = [];
afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});

function node(): HTMLElement {
  const el = document.createElement('span');
  document.body.appendChild(el);
  return el;
}

describe('maskedAmount', () => {
  it('a node takes the current state when attached, and every registered node follows a change at once', () => {
    const hidden = writable(true);
    const { maskedAmount, size } = createMaskingRegistry(hidden);
    const a = node();
    const b = node();
    const handleA = maskedAmount(a);
    maskedAmount(b);
    expect([a, b].map((n) => n.classList.contains(MASKED_CLASS))).toEqual([true, true]);
    expect(size()).toBe(2);

    hidden.set(false);
    expect([a, b].map((n) => n.classList.contains(MASKED_CLASS))).toEqual([false, false]);

    // A node that left the registry is no longer touched.
    handleA?.destroy?.();
    expect(size()).toBe(1);
    hidden.set(true);
    expect(a.classList.contains(MASKED_CLASS)).toBe(false);
    expect(b.classList.contains(MASKED_CLASS)).toBe(true);

    const late = node();
    maskedAmount(late);
    expect(late.classList.contains(MASKED_CLASS)).toBe(true);
  });

  it('figures drawn by views join and leave with the view; the percentage beside them stays visible', () => {
    const hidden = writable(false);
    const registry = createMaskingRegistry(hidden);
    const target = document.createElement('div');
    document.body.appendChild(target);
    const view = mount(AssetSummaryStandIn, { target, props: { registry } });
    mounted.push(view);
    flushSync();
    expect(registry.size()).toBe(2);
    expect(target.querySelectorAll(`.${MASKED_CLASS}`)).toHaveLength(0);
    hidden.set(true);
    expect([...target.querySelectorAll(`.${MASKED_CLASS}`)].map((n) => n.textContent)).toEqual(['Rp 1,500', '+Rp 20']);
    expect(target.querySelector('[data-testid="pct"]')!.classList.contains(MASKED_CLASS)).toBe(false);
    void unmount(mounted.pop()!);
    expect(registry.size()).toBe(0);
  });
});

describe('signed figures', () => {
  it.each([
    [1500, '+Rp 1,500'],
    [-1500, '-Rp 1,500'],
    [0, 'Rp 0'],
  ])('%d reads %s', (value, text) => {
    expect(signed(value, (n) => formatRupiah(n))).toBe(text);
  });
});
