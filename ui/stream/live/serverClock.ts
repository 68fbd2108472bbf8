import type { ApiResult } from '../../session/api/apiRequest';
import type { Holder } from '../../shell/format/holder';
import { formatDate } from '../../shell/format/date';
import { KeyedPoller } from '../../shell/store/poller';
import { readonlyHolder, settable } from '../../shell/store/settable';
import type { ServerTime } from './types';

export const CLOCK_SYNC_MS = 60000;
export const CLOCK_RETRY_MS = 10000;
export const CLOCK_TICK_MS = 1000;

export interface ServerTimeSource {
  getServerTime(): Promise<ApiResult<ServerTime>>;
}

export interface ClockSources {
  /** Wall-clock epoch milliseconds. */
  now?: () => number;
  /** A monotonic clock for the round trip. */
  monotonic?: () => number;
}

interface Sync {
  answer: ApiResult<ServerTime>;
  roundTrip: number;
}

/** The exchange's time, synced every minute and counted on locally every second. */
export class ServerClock {
  readonly #value = settable(0);
  readonly #time = settable<string | undefined>(undefined);
  /** Epoch milliseconds of the server; 0 when stopped. */
  readonly value: Holder<number> = readonlyHolder(this.#value);
  /** "hh:mm:ss a", or nothing until the first sync. */
  readonly time: Holder<string | undefined> = readonlyHolder(this.#time);
  #running = false;
  #serverBase = 0;
  #localBase = 0;
  #tick: ReturnType<typeof setInterval> | undefined;
  readonly #now: () => number;
  readonly #poller: KeyedPoller<0, Sync>;

  constructor(source: ServerTimeSource, sources: ClockSources = {}) {
    this.#now = sources.now ?? (() => Date.now());
    const monotonic = sources.monotonic ?? (() => performance.now());
    this.#poller = new KeyedPoller<0, Sync>({
      run: async () => {
        const before = monotonic();
        let answer: ApiResult<ServerTime>;
        try {
          answer = await source.getServerTime();
        } catch {
          answer = { success: false, code: 501, message: 'REQUEST_FAILED' };
        }
        return { answer, roundTrip: monotonic() - before };
      },
      answer: (_key, sync) => this.#apply(sync),
      nextDelay: (_key, sync) => (this.#synced(sync) ? CLOCK_SYNC_MS : CLOCK_RETRY_MS),
    });
  }

  get running(): boolean {
    return this.#running;
  }

  start(): void {
    if (this.#running) return;
    this.#running = true;
    this.#poller.start(0);
  }

  stop(): void {
    this.#running = false;
    this.#poller.stopAll();
    clearInterval(this.#tick);
    this.#tick = undefined;
    this.#set(0);
  }

  #synced(sync: Sync): boolean {
    return sync.answer.success && typeof sync.answer.data?.millis === 'number' && Number.isFinite(sync.answer.data.millis);
  }

  #apply(sync: Sync): void {
    if (!this.#running) return;
    if (!this.#synced(sync)) {
      console.warn('server time failed', sync.answer.message);
      return;
    }
    this.#localBase = this.#now();
    this.#serverBase = sync.answer.data!.millis + sync.roundTrip;
    this.#onTick();
    clearInterval(this.#tick);
    this.#tick = setInterval(() => this.#onTick(), CLOCK_TICK_MS);
  }

  #onTick(): void {
    this.#set(this.#serverBase + (this.#now() - this.#localBase));
  }

  #set(value: number): void {
    this.#value.set(value);
    this.#time.set(value > 0 ? formatDate(value, { format: 'hh:mm:ss a' }) : undefined);
  }
}
