/**
 * Listeners of one kind, called in the order they were added. A listener that throws is logged and the
 * others still hear the frame: one faulty view must not cut the stream off for the rest.
 */
export class ListenerList<A extends unknown[]> {
  readonly #listeners = new Map<number, (...args: A) => void>();
  /**
   * The listeners in order, replaced (never changed in place) on every add and remove: a frame's round
   * keeps the array it started with, so listeners added or removed meanwhile do not change that round,
   * and no copy is made per frame.
   */
  #snapshot: ReadonlyArray<(...args: A) => void> = [];
  #next = 0;

  add(listener: (...args: A) => void): () => void {
    const id = this.#next++;
    this.#listeners.set(id, listener);
    this.#snapshot = [...this.#listeners.values()];
    return () => {
      if (this.#listeners.delete(id)) this.#snapshot = [...this.#listeners.values()];
    };
  }

  emit(...args: A): void {
    const round = this.#snapshot;
    for (let i = 0; i < round.length; i++) {
      try {
        round[i](...args);
      } catch (err) {
        console.error('error parsing data', err);
      }
    }
  }

  get size(): number {
    return this.#listeners.size;
  }
}

/** Listener lists by key (a company code); a key's list is dropped once it is empty. */
export class KeyedListeners<A extends unknown[]> {
  readonly #lists = new Map<string, ListenerList<A>>();

  add(key: string, listener: (...args: A) => void): () => void {
    let list = this.#lists.get(key);
    if (!list) {
      list = new ListenerList<A>();
      this.#lists.set(key, list);
    }
    const mine = list;
    const remove = mine.add(listener);
    return () => {
      remove();
      if (mine.size === 0 && this.#lists.get(key) === mine) this.#lists.delete(key);
    };
  }

  has(key: string): boolean {
    return this.#lists.has(key);
  }

  emit(key: string, ...args: A): void {
    this.#lists.get(key)?.emit(...args);
  }

  get keyCount(): number {
    return this.#lists.size;
  }
}
