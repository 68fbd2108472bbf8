import { writable } from 'svelte/store';
import { onOwnerDestroy, type Holder, type SettableHolder } from './holder';

export interface DebouncedValue<T> {
  /** The live value; setting it restarts the delay. */
  readonly value: SettableHolder<T>;
  /** Follows `value` once it stayed unchanged for the delay (or the longest wait passed). */
  readonly debounceValue: Holder<T>;
  /** Copies at once and clears both timers. */
  flush(): void;
  /** Clears both timers; done by itself when made inside a component that goes away. */
  destroy(): void;
}

export function useDebouncedValue<T>(initial: T, delay: number, maxWait?: number): DebouncedValue<T> {
  let live = initial;
  let settled = initial;
  const liveStore = writable(initial);
  const settledStore = writable(initial);
  let delayTimer: ReturnType<typeof setTimeout> | undefined;
  let waitTimer: ReturnType<typeof setTimeout> | undefined;

  const clearTimers = () => {
    clearTimeout(delayTimer);
    clearTimeout(waitTimer);
    delayTimer = undefined;
    waitTimer = undefined;
  };
  const copy = () => {
    clearTimers();
    settled = live;
    settledStore.set(live);
  };
  const set = (next: T) => {
    live = next;
    liveStore.set(next);
    clearTimeout(delayTimer);
    delayTimer = setTimeout(copy, delay);
    // The longest wait starts with the first change after a copy and is not restarted by later ones.
    if (maxWait !== undefined && maxWait !== null && waitTimer === undefined) waitTimer = setTimeout(copy, maxWait);
  };

  onOwnerDestroy(clearTimers);
  return {
    value: {
      subscribe: liveStore.subscribe,
      set,
      update: (fn) => set(fn(live)),
      get value() {
        return live;
      },
      set value(next: T) {
        set(next);
      },
    },
    debounceValue: {
      subscribe: settledStore.subscribe,
      get value() {
        return settled;
      },
    },
    flush: copy,
    destroy: clearTimers,
  };
}
