import { onDestroy } from 'svelte';
import type { Readable, Writable } from 'svelte/store';

/** A Svelte store that can also be read directly through `value`. */
export type Holder<T> = Readable<T> & { readonly value: T };

/** A writable store whose `value` can be read and set directly. */
export type SettableHolder<T> = Writable<T> & { value: T };

/**
 * Runs `cleanup` when the component being created goes away. Outside component set-up there is no owner;
 * the caller then cleans up itself.
 */
export function onOwnerDestroy(cleanup: () => void): boolean {
  try {
    onDestroy(cleanup);
    return true;
  } catch {
    return false;
  }
}
