/**
 * Polling with one timer per key: a run starts at once, and after each answer the key's timer is armed
 * again for the next run. The timer slot is always cleared before it is armed, and an answer of a run that
 * was stopped (or superseded by a newer start) does nothing, so a key never polls twice in parallel.
 */
export interface PollerOptions<K, T> {
  /** One run for a key; should not reject (results are values). */
  run(key: K): Promise<T>;
  /** The answer of a run that is still current. */
  answer(key: K, result: T): void;
  /** Delay before the next run, given the answer; a negative delay stops polling the key. */
  nextDelay(key: K, result: T): number;
  /** Called when a run begins (after the key's timer was cleared). */
  begin?(key: K): void;
}

interface PollState {
  generation: number;
  timer: ReturnType<typeof setTimeout> | undefined;
}

export class KeyedPoller<K, T> {
  readonly #states = new Map<K, PollState>();
  readonly #options: PollerOptions<K, T>;
  #generation = 0;

  constructor(options: PollerOptions<K, T>) {
    this.#options = options;
  }

  /** Runs the key now (dropping a pending timer and any run in flight) and keeps polling it. */
  start(key: K): void {
    this.#runNow(key);
  }

  /** Stops the key: clears its timer; a run in flight is ignored when it ends. */
  stop(key: K): void {
    const state = this.#states.get(key);
    if (!state) return;
    clearTimeout(state.timer);
    this.#states.delete(key);
  }

  stopAll(): void {
    for (const key of [...this.#states.keys()]) this.stop(key);
  }

  /** Whether the key is polled (a run in flight or a timer armed). */
  active(key: K): boolean {
    return this.#states.has(key);
  }

  /** Whether a timer is armed for the key. */
  armed(key: K): boolean {
    return this.#states.get(key)?.timer !== undefined;
  }

  #runNow(key: K): void {
    let state = this.#states.get(key);
    if (!state) {
      state = { generation: 0, timer: undefined };
      this.#states.set(key, state);
    }
    clearTimeout(state.timer);
    state.timer = undefined;
    this.#generation += 1;
    const generation = this.#generation;
    state.generation = generation;
    const current = () => this.#states.get(key)?.generation === generation;

    this.#options.begin?.(key);
    if (!current()) return;
    void this.#options.run(key).then(
      (result) => this.#settle(key, result, current),
      (err: unknown) => {
        // Runs answer with values; one that rejects is a bug, logged, and the key stops polling.
        console.error('poll failed', err);
        const state = this.#states.get(key);
        if (state && current()) this.#arm(key, state, -1);
      },
    );
  }

  #settle(key: K, result: T, current: () => boolean): void {
    if (!current()) return;
    this.#options.answer(key, result);
    const state = this.#states.get(key);
    if (!state || !current()) return;
    this.#arm(key, state, this.#options.nextDelay(key, result));
  }

  #arm(key: K, state: PollState, delay: number): void {
    clearTimeout(state.timer);
    state.timer = undefined;
    if (delay < 0) {
      this.#states.delete(key);
      return;
    }
    state.timer = setTimeout(() => {
      state.timer = undefined;
      if (this.#states.get(key) === state) this.#runNow(key);
    }, delay);
  }
}
