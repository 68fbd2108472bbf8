// Helpers for tests that draw the PIN views in jsdom.
import { flushSync } from 'svelte';

/** jsdom has no Web Animations; transitions finish at once. */
export function stubAnimations(): void {
  if (typeof (Element.prototype as { animate?: unknown }).animate === 'function') return;
  Element.prototype.animate = function () {
    const animation = {
      onfinish: null as null | (() => void),
      cancel() {},
      finished: Promise.resolve(),
      currentTime: 0,
      playState: 'finished',
    };
    queueMicrotask(() => animation.onfinish?.());
    return animation as unknown as Animation;
  };
}

/** Types keys into the window, the way the PIN views read them. */
export function typeKeys(keys: string, options: KeyboardEventInit = {}): void {
  for (const key of keys) window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
  flushSync();
}

export function pressKey(key: string, options: KeyboardEventInit = {}): void {
  window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
  flushSync();
}
