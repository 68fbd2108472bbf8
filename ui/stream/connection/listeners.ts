/**
 * Listeners of one kind, called in the order they were added. A listener that throws is logged and the
 * others still hear the frame: one faulty view must not cut the stream off for the rest.
 */
export class ListenerList<A extends unknown[]> {
  readonly #listeners = new Map<number, (...args: A) => void>();
  #next = 0;

  add(listener: (...args: A) => void): () => void {
    const id = this.#next++;
    this.#listeners.set(id, listener);
    return () => {
      this.#listeners.delete(id);
    };
  }

  emit(...args: A): void {
    if (this.#listeners.size === 0) return;
    // A copy, so listeners added or removed while this frame is handed out do not change its round.
    for (const listener of [...this.#listeners.values()]) {
      try {
        listener(...args);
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
