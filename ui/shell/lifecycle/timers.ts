import { registerPendingEdit } from './pendingWork';

/** Waits between the tries of a failed request: doubling from 1 s, then every 30 s. */
export const RETRY_DELAYS_MS: readonly number[] = [1000, 2000, 4000, 8000, 16000, 30000];

export interface Retry {
  /** Runs the work once more after the next wait of the series. */
  schedule(): void;
  /** Drops a waiting try; the series goes on where it was. */
  cancel(): void;
  /** Drops a waiting try and starts the series afresh (after a success). */
  reset(): void;
  readonly waiting: boolean;
}

/** Tries again after growing waits, one try waiting at a time. */
export function createRetry(run: () => void, delays: readonly number[] = RETRY_DELAYS_MS): Retry {
  let attempt = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const cancel = () => {
    clearTimeout(timer);
    timer = undefined;
  };
  return {
    schedule() {
      cancel();
      const wait = delays[Math.min(attempt, delays.length - 1)] ?? 1000;
      attempt += 1;
      timer = setTimeout(() => {
        timer = undefined;
        run();
      }, wait);
    },
    cancel,
    reset() {
      cancel();
      attempt = 0;
    },
    get waiting() {
      return timer !== undefined;
    },
  };
}

export interface PendingTimer {
  /** (Re)starts the wait. */
  start(): void;
  /** Runs a waiting save now; nothing when none waits. Gives what the save gives. */
  fire(): unknown;
  /** Drops a waiting save without running it. */
  cancel(): void;
  readonly pending: boolean;
}

/**
 * A save timer that holds a user's edit: while it waits it is pending work, so a page that goes (reload,
 * window close, sign-out) runs the save at once instead of losing it with the timer.
 */
export function createPendingTimer(run: () => unknown, delayMs: number): PendingTimer {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let unregister: (() => void) | undefined;
  const stop = () => {
    clearTimeout(timer);
    timer = undefined;
    unregister?.();
    unregister = undefined;
  };
  const fire = () => {
    if (timer === undefined) return undefined;
    stop();
    return run();
  };
  return {
    start() {
      clearTimeout(timer);
      timer = setTimeout(fire, delayMs);
      unregister ??= registerPendingEdit(fire);
    },
    fire,
    cancel: stop,
    get pending() {
      return timer !== undefined;
    },
  };
}
