import type { ApiResult } from '../../session/api/apiRequest';
import { KeyedPoller } from '../../shell/store/poller';
import { RefCountedMap } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import {
  emptyTradeBookPrice,
  emptyTradeBookTime,
  mergeTradeBookTime,
  readTradeBookPrice,
  readTradeBookTime,
  TRADE_BOOK_REFRESH_MS,
  type TradeBookPrice,
  type TradeBookTime,
} from './types';

export type TradeBookCallback<T> = (loading: boolean, message: string, data: T | undefined) => void;

interface Entry<T> {
  data: T | undefined;
  loading: boolean;
  message: string;
}

interface Cycle<T> {
  fetch(code: string, held: T | undefined): Promise<ApiResult<unknown>>;
  /** The held record after a successful answer. */
  success(held: T | undefined, answer: unknown): T;
  empty(): T;
}

async function safely(run: () => Promise<ApiResult<unknown>>): Promise<ApiResult<unknown>> {
  try {
    return await run();
  } catch {
    return { success: false, code: 501, message: 'REQUEST_FAILED' };
  }
}

/**
 * One polled record per code, shared by every view of the code: the first subscriber starts the 10 s cycle,
 * the last one ends it. A 404 (a stock without trades today) gives the empty record; other failures keep
 * the record and set the message; polling goes on after failures.
 */
class TradeBookCycleStore<T> {
  readonly #codes: RefCountedMap<string, Entry<T>, TradeBookCallback<T>>;
  readonly #poller: KeyedPoller<string, ApiResult<unknown>>;

  constructor(cycle: Cycle<T>, refreshMs: number) {
    this.#codes = new RefCountedMap<string, Entry<T>, TradeBookCallback<T>>({
      create: () => ({ data: undefined, loading: false, message: '' }),
      start: (code) => this.#poller.start(code),
      join: (code) => this.#tell(code),
      stop: (code) => this.#poller.stop(code),
    });
    this.#poller = new KeyedPoller<string, ApiResult<unknown>>({
      begin: (code) => {
        const entry = this.#codes.entry(code);
        if (!entry) return;
        entry.loading = true;
        this.#tell(code);
      },
      run: (code) => safely(() => cycle.fetch(code, this.#codes.entry(code)?.data)),
      answer: (code, answer) => {
        const entry = this.#codes.entry(code);
        if (!entry) return;
        entry.loading = false;
        if (answer.success) {
          entry.message = '';
          entry.data = cycle.success(entry.data, answer.data);
        } else if (answer.code === 404) {
          entry.data = cycle.empty();
        } else {
          entry.message = answer.message ?? '';
        }
        this.#tell(code);
      },
      // An answer that comes after the last subscriber left does not re-arm.
      nextDelay: (code) => (this.#codes.has(code) ? refreshMs : -1),
    });
  }

  subscribe(code: string, callback: TradeBookCallback<T>): () => void {
    return this.#codes.subscribe(code, callback);
  }

  /** Whether the code is polled (tests and diagnostics). */
  polling(code: string): boolean {
    return this.#poller.active(code);
  }

  #tell(code: string): void {
    const entry = this.#codes.entry(code);
    if (!entry) return;
    tellEach(this.#codes.subscribers(code), (cb) => cb(entry.loading, entry.message, entry.data));
  }
}

export type TradeBookTimeFetcher = (code: string, cursor: string) => Promise<ApiResult<TradeBookTime>>;

/** The time view and the buy/sell chart: pages fetched from the last time held on, merged by time. */
export class TradeBookPoller extends TradeBookCycleStore<TradeBookTime> {
  constructor(fetcher: TradeBookTimeFetcher, refreshMs = TRADE_BOOK_REFRESH_MS) {
    super({
      fetch: (code, held) => fetcher(code, held?.items.at(-1)?.time ?? ''),
      success: (held, answer) => (held ? mergeTradeBookTime(held, readTradeBookTime(answer)) : readTradeBookTime(answer)),
      empty: emptyTradeBookTime,
    }, refreshMs);
  }
}

export type TradeBookPriceFetcher = (code: string) => Promise<ApiResult<TradeBookPrice>>;

/** The price view, replaced whole by each answer. */
export class TradeBookPriceStore extends TradeBookCycleStore<TradeBookPrice> {
  constructor(fetcher: TradeBookPriceFetcher, refreshMs = TRADE_BOOK_REFRESH_MS) {
    super({
      fetch: (code) => fetcher(code),
      success: (_held, answer) => readTradeBookPrice(answer),
      empty: emptyTradeBookPrice,
    }, refreshMs);
  }
}
