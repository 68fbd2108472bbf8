// Helpers for tests that draw the PIN views in jsdom.
import { flushSync } from 'svelte';

export { stubAnimations } from '../../test-support/stubAnimations';

/** Types keys into the window, the way the PIN views read them. */
export function typeKeys(keys: string, options: KeyboardEventInit = {}): void {
  for (const key of keys) window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
  flushSync();
}

export function pressKey(key: string, options: KeyboardEventInit = {}): void {
  window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
  flushSync();
}
