import { writable } from 'svelte/store';
import type { SettableHolder } from './holder';

/** A default value, or a function that turns the stored text (undefined when missing) into the value. */
export type PersistedInitial<T> = T | ((stored: string | undefined) => T);

function defaultStorage(): Storage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    return undefined;
  }
}

const encode = (value: unknown): string => (typeof value === 'string' ? value : JSON.stringify(value));

function write(storage: Storage | undefined, key: string, value: unknown): void {
  try {
    storage?.setItem(key, encode(value));
  } catch {
    // Storage full or disabled: the value still lives for this window.
  }
}

function read(storage: Storage | undefined, key: string): string | undefined {
  try {
    return storage?.getItem(key) ?? undefined;
  } catch {
    return undefined;
  }
}

/** Whether a value read from JSON has the kind of the default (a stored 5 is no boolean, "85" no number). */
function sameKind(value: unknown, initial: unknown): boolean {
  if (initial === null || initial === undefined) return true;
  if (typeof initial === 'number') return typeof value === 'number' && Number.isFinite(value);
  if (Array.isArray(initial)) return Array.isArray(value);
  if (typeof initial === 'object') return value !== null && typeof value === 'object' && !Array.isArray(value);
  return typeof value === typeof initial;
}

/**
 * A preference kept in local storage. The key is read once, when the holder is made; every set updates all
 * readers and is written through at once (texts as they are, anything else as JSON).
 */
export function persistedValue<T>(key: string, initial: PersistedInitial<T>, storage: Storage | undefined = defaultStorage()): SettableHolder<T> {
  const stored = read(storage, key);
  let start: T;
  if (typeof initial === 'function') {
    start = (initial as (stored: string | undefined) => T)(stored);
    write(storage, key, start);
  } else if (stored === undefined) {
    start = initial;
    write(storage, key, start);
  } else if (typeof initial === 'string') {
    start = stored as T;
  } else {
    let parsed: unknown;
    let readable = true;
    try {
      parsed = JSON.parse(stored);
    } catch {
      readable = false;
    }
    // Stored text is outside input: one that does not read as the default's kind is replaced by it.
    if (readable && sameKind(parsed, initial)) {
      start = parsed as T;
    } else {
      start = initial;
      write(storage, key, start);
    }
  }

  let current = start;
  const inner = writable(start);
  const set = (value: T) => {
    current = value;
    write(storage, key, value);
    inner.set(value);
  };
  return {
    subscribe: inner.subscribe,
    set,
    update: (fn) => set(fn(current)),
    get value() {
      return current;
    },
    set value(value: T) {
      set(value);
    },
  };
}
