/** About one screen frame: a flooded stream's messages are handled together at most this often. */
export const BATCH_MS = 16;

/** Calls `run` once, about `delayMs` from now; the answer cancels it. */
export type BatchSchedule = (run: () => void, delayMs: number) => () => void;

export interface FrameBatchOptions {
  delayMs?: number;
  /** How the batch's turn is asked for; on the page `batchSchedule`. */
  schedule: BatchSchedule;
  now?: () => number;
  /** Called after each batch has been handed on. */
  drained?: () => void;
}

const defaultNow = () => performance.now();

/**
 * A timer while the page is shown; in a hidden page (whose timers the browser slows to one a second, and whose
 * animation frames stop) the next task, so a hidden window's views still take their frames within a moment.
 */
export const batchSchedule: BatchSchedule = (run, delayMs) => {
  if (typeof document !== 'undefined' && document.hidden && typeof MessageChannel === 'function') {
    const channel = new MessageChannel();
    let live = true;
    channel.port1.onmessage = () => {
      channel.port1.close();
      if (live) run();
    };
    channel.port2.postMessage(null);
    return () => {
      live = false;
      channel.port1.close();
    };
  }
  const id = setTimeout(run, delayMs);
  return () => clearTimeout(id);
};

/**
 * Queues a stream's raw messages and hands them on together, in arrival order, once per batch: under a flood
 * every message is a task of its own, and handling each one there (parsing, dispatch, the views' state) costs
 * every screen frame a share of its time. A batch is handed on when its timer fires or, when a flood keeps
 * the timer from running, at the first message after its time; so no message waits much longer than a batch.
 */
export class FrameBatch {
  readonly #deliver: (data: string) => void;
  readonly #delayMs: number;
  readonly #schedule: BatchSchedule;
  readonly #now: () => number;
  readonly #drained: (() => void) | undefined;
  #queue: string[] = [];
  #firstAt = 0;
  #cancel: (() => void) | undefined;
  /** Changes when the queue is dropped, so a drain under way stops handing on a dropped batch. */
  #generation = 0;
  readonly #fire = () => {
    this.#cancel = undefined;
    this.drain();
  };

  constructor(deliver: (data: string) => void, options: FrameBatchOptions) {
    this.#deliver = deliver;
    this.#delayMs = options.delayMs ?? BATCH_MS;
    this.#schedule = options.schedule;
    this.#now = options.now ?? defaultNow;
    this.#drained = options.drained;
  }

  push(data: string): void {
    const queue = this.#queue;
    queue.push(data);
    if (queue.length === 1) {
      this.#firstAt = this.#now();
      this.#cancel = this.#schedule(this.#fire, this.#delayMs);
    } else if (this.#now() - this.#firstAt >= this.#delayMs) {
      this.drain();
    }
  }

  /** Hands on everything queued, now. A message pushed meanwhile starts the next batch. */
  drain(): void {
    const batch = this.#queue;
    if (batch.length === 0) return;
    this.#queue = [];
    this.#cancel?.();
    this.#cancel = undefined;
    const generation = this.#generation;
    for (let i = 0; i < batch.length && generation === this.#generation; i++) {
      try {
        this.#deliver(batch[i]);
      } catch (err) {
        // One message that cannot be handled must not cost the rest of its batch.
        console.error('error parsing data', err);
      }
    }
    if (generation === this.#generation) this.#drained?.();
  }

  /** Drops what is queued, also the rest of a batch being handed on. */
  clear(): void {
    this.#generation += 1;
    this.#queue = [];
    this.#cancel?.();
    this.#cancel = undefined;
  }
}
