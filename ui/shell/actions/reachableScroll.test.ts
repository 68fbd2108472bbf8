import { afterEach, describe, expect, it, vi } from 'vitest';
import { reachableScroll } from './reachableScroll';

function box(html: string, overflows: boolean): HTMLElement {
  const el = document.createElement('div');
  el.innerHTML = html;
  Object.defineProperty(el, 'clientHeight', { value: 100 });
  // 40 px a row or paragraph, as drawn; or fixed by `overflows` for a box of a single one.
  Object.defineProperty(el, 'scrollHeight', { get: () => (overflows || el.children.length * 40 > 100 ? Math.max(300, el.children.length * 40) : 100) });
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

  it.each([
    ['plain rows that come to overflow take a stop', '', '<p>a</p><p>b</p><p>c</p>', null, '0'],
    ['a row with a control arriving gives the stop up', '<p>a</p><p>b</p><p>c</p>', '<button>Open</button>', '0', null],
  ])('rows arriving after mount: %s', async (_what, first, later, before, after) => {
    // Observing the box again is answered after the next layout, as a browser does.
    const laidOut: Array<() => void> = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(private cb: () => void) {}
        observe() {
          laidOut.push(this.cb);
        }
        unobserve() {}
        disconnect() {}
      },
    );
    const el = box(first, false);
    reachableScroll(el, true);
    laidOut.splice(0);
    expect(el.getAttribute('tabindex')).toBe(before);
    el.insertAdjacentHTML('beforeend', later);
    // The mutation observer's callback, then the layout's report it asked for.
    await Promise.resolve();
    laidOut.splice(0).forEach((cb) => cb());
    expect(el.getAttribute('tabindex')).toBe(after);
  });
});

describe('reachableScroll after mount', () => {
  it('out of view a changing box is not measured; back in view it is, after the next layout', async () => {
    const observers: Array<{ cb: () => void; targets: Element[] }> = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        o = { cb: () => {}, targets: [] as Element[] };
        constructor(cb: () => void) {
          this.o.cb = cb;
          observers.push(this.o);
        }
        observe(el: Element) {
          this.o.targets.push(el);
        }
        unobserve() {}
        disconnect() {}
      },
    );
    let view: ((entries: Array<{ isIntersecting: boolean }>) => void) | undefined;
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(cb: typeof view) {
          view = cb;
        }
        observe() {}
        disconnect() {}
      },
    );
    const frames = vi.spyOn(window, 'requestAnimationFrame');
    let height = 100;
    const el = document.createElement('div');
    el.innerHTML = '<p>figures</p>';
    Object.defineProperty(el, 'clientHeight', { value: 100 });
    Object.defineProperty(el, 'scrollHeight', { get: () => height });
    document.body.appendChild(el);
    reachableScroll(el, true);
    view!([{ isIntersecting: false }]);
    const reads = vi.spyOn(el, 'querySelectorAll');
    height = 300;
    el.insertAdjacentHTML('beforeend', '<p>more</p>');
    await new Promise((r) => setTimeout(r, 0));
    expect(reads).not.toHaveBeenCalled();
    expect(frames).not.toHaveBeenCalled();
    view!([{ isIntersecting: true }]);
    // The layout's report: a resize observation of the box.
    observers[0]!.cb();
    expect(el.getAttribute('tabindex')).toBe('0');
  });
});
