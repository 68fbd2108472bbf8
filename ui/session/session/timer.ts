/** The longest delay a page timer takes; longer ones would fire at once. */
export const MAX_TIMER_DELAY = 2 ** 31 - 1;

export interface TimerHandle {
  cancel(): void;
}

/**
 * A one-shot timer for any delay: a negative or missing delay fires at once (on the next turn), one
 * beyond the page timer's maximum is run as a chain of maximal waits.
 */
export function armTimer(delayMs: number, fire: () => void): TimerHandle {
  let id: ReturnType<typeof setTimeout> | undefined;
  let remaining = Number.isFinite(delayMs) ? Math.max(0, delayMs) : delayMs > 0 ? Infinity : 0;
  const step = () => {
    const wait = Math.min(remaining, MAX_TIMER_DELAY);
    remaining -= wait;
    id = setTimeout(() => {
      id = undefined;
      if (remaining > 0) step();
      else fire();
    }, wait);
  };
  step();
  return {
    cancel() {
      if (id !== undefined) clearTimeout(id);
      id = undefined;
    },
  };
}

/** At most one pending timer of a kind: arming again replaces the pending one. */
export class TimerSlot {
  #handle: TimerHandle | null = null;

  get pending(): boolean {
    return this.#handle !== null;
  }

  arm(delayMs: number, fire: () => void): void {
    this.clear();
    const handle = armTimer(delayMs, () => {
      if (this.#handle === handle) this.#handle = null;
      fire();
    });
    this.#handle = handle;
  }

  clear(): void {
    this.#handle?.cancel();
    this.#handle = null;
  }
}
