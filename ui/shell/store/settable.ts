import { untrack } from 'svelte';
import { writable } from 'svelte/store';
import type { Holder, SettableHolder } from '../format/holder';

/** A writable store whose current value is also readable (and settable) as `value`. */
export function settable<T>(initial: T, onSet?: (next: T) => void): SettableHolder<T> {
  let current = initial;
  const store = writable(initial);
  const set = (next: T) => {
    current = next;
    store.set(next);
    onSet?.(next);
  };
  return {
    subscribe: store.subscribe,
    set,
    update: (fn) => set(fn(current)),
    get value() {
      return current;
    },
    set value(next: T) {
      set(next);
    },
  };
}

/** The read-only face of a settable holder. */
export function readonlyHolder<T>(source: SettableHolder<T>): Holder<T> {
  return {
    subscribe: source.subscribe,
    get value() {
      return source.value;
    },
  };
}

/**
 * Calls every listener; one that throws is logged and the rest are still called. A store told from inside an
 * effect must not hand that effect what its listeners read: one that also writes it would rerun the effect forever.
 */
export function tellEach<L>(listeners: readonly L[], call: (listener: L) => void): void {
  untrack(() => tellEachNow(listeners, call));
}

function tellEachNow<L>(listeners: readonly L[], call: (listener: L) => void): void {
  for (const listener of listeners) {
    try {
      call(listener);
    } catch (err) {
      console.error('store listener failed', err);
    }
  }
}
