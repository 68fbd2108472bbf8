// The test document lays nothing out: every element reads as `height()` px tall, resize observers do nothing and
// scrolling is a no-op, so a virtual list sees a box of that height.
import { afterAll, beforeAll, vi } from 'vitest';

export function useBoxHeight(height: () => number): void {
  const own = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'clientHeight');
  beforeAll(() => {
    Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: height });
    vi.stubGlobal('ResizeObserver', class { observe() {} disconnect() {} });
    Element.prototype.scrollTo ??= function () {};
  });
  afterAll(() => {
    if (own) Object.defineProperty(HTMLElement.prototype, 'clientHeight', own);
    vi.unstubAllGlobals();
  });
}
