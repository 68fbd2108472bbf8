/**
 * Subscriber counting shared by the live stores: the first subscriber of a key starts its work, the last
 * one to leave stops it and the key's entry goes away. Every subscriber gets its own id, so a listener
 * added twice is counted twice and each remover takes out only its own registration.
 */
export interface RefCountedHooks<K, E, L> {
  /** Makes the entry of a key that gains its first subscriber. */
  create(key: K): E;
  /** After the first subscriber of a key was added. */
  start?(key: K, entry: E, listener: L): void;
  /** After a further subscriber of a key was added. */
  join?(key: K, entry: E, listener: L): void;
  /** After the last subscriber left; the entry is already removed. */
  stop?(key: K, entry: E): void;
  /** After any subscriber but the last left. */
  leave?(key: K, entry: E): void;
}

interface Slot<E, L> {
  entry: E;
  subscribers: Map<string, L>;
}

let fallbackId = 0;
/** A fresh version 4 UUID where the platform offers one. */
export function newId(): string {
  const c = globalThis.crypto as Crypto | undefined;
  if (c && typeof c.randomUUID === 'function') return c.randomUUID();
  fallbackId += 1;
  return `id-${Date.now().toString(36)}-${fallbackId}`;
}

export class RefCountedMap<K, E, L> {
  readonly #slots = new Map<K, Slot<E, L>>();
  readonly #hooks: RefCountedHooks<K, E, L>;

  constructor(hooks: RefCountedHooks<K, E, L>) {
    this.#hooks = hooks;
  }

  /** Adds a subscriber; the remover is safe to call more than once. */
  subscribe(key: K, listener: L): () => void {
    let slot = this.#slots.get(key);
    const first = slot === undefined;
    if (!slot) {
      slot = { entry: this.#hooks.create(key), subscribers: new Map() };
      this.#slots.set(key, slot);
    }
    const id = newId();
    slot.subscribers.set(id, listener);
    const mine = slot;
    if (first) this.#hooks.start?.(key, mine.entry, listener);
    else this.#hooks.join?.(key, mine.entry, listener);

    let removed = false;
    return () => {
      if (removed) return;
      removed = true;
      mine.subscribers.delete(id);
      // The slot may already have been replaced by a newer one for the same key.
      if (this.#slots.get(key) !== mine) return;
      if (mine.subscribers.size === 0) {
        this.#slots.delete(key);
        this.#hooks.stop?.(key, mine.entry);
      } else {
        this.#hooks.leave?.(key, mine.entry);
      }
    };
  }

  has(key: K): boolean {
    return this.#slots.has(key);
  }

  entry(key: K): E | undefined {
    return this.#slots.get(key)?.entry;
  }

  /** The key's subscribers in the order they came; a copy, safe to call while they change. */
  subscribers(key: K): L[] {
    const slot = this.#slots.get(key);
    return slot ? [...slot.subscribers.values()] : [];
  }

  count(key: K): number {
    return this.#slots.get(key)?.subscribers.size ?? 0;
  }

  keys(): K[] {
    return [...this.#slots.keys()];
  }

  get size(): number {
    return this.#slots.size;
  }
}

/** The same counting for a store without keys. */
export class RefCounted<L> {
  readonly #map: RefCountedMap<0, null, L>;

  constructor(hooks: { start?(listener: L): void; join?(listener: L): void; stop?(): void } = {}) {
    this.#map = new RefCountedMap<0, null, L>({
      create: () => null,
      start: (_k, _e, l) => hooks.start?.(l),
      join: (_k, _e, l) => hooks.join?.(l),
      stop: () => hooks.stop?.(),
    });
  }

  subscribe(listener: L): () => void {
    return this.#map.subscribe(0, listener);
  }

  subscribers(): L[] {
    return this.#map.subscribers(0);
  }

  get count(): number {
    return this.#map.count(0);
  }
}
