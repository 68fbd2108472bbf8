import { afterEach, describe, expect, it, vi } from 'vitest';
import { reachableScroll } from './reachableScroll';

function box(html: string, overflows: boolean): HTMLElement {
  const el = document.createElement('div');
  el.innerHTML = html;
  Object.defineProperty(el, 'clientHeight', { value: 100 });
  Object.defineProperty(el, 'scrollHeight', { value: overflows ? 300 : 100 });
  document.body.appendChild(el);
  return el;
}

afterEach(() => {
  document.body.innerHTML = '';
  vi.unstubAllGlobals();
});

describe('reachableScroll', () => {
  it.each([
    ['overflowing plain text', '<p>figures</p>', true, true, '0'],
    ['overflowing rows with a control', '<p>row</p><button>Open</button>', true, true, null],
    ['text that fits', '<p>figures</p>', false, true, null],
    ['a box whose scrolling is off', '<p>figures</p>', true, false, null],
  ])('%s: tabindex %s', (_what, html, overflows, enabled, tabindex) => {
    vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
    const el = box(html, overflows);
    reachableScroll(el, enabled);
    expect(el.getAttribute('tabindex')).toBe(tabindex);
  });
});
