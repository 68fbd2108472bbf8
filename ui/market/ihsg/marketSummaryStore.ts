import type { ApiResult } from '../../session/api/apiRequest';
import type { Holder } from '../../shell/format/holder';
import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable, tellEach } from '../../shell/store/settable';
import { getMarketSummary } from './services';
import type { MarketSummary } from './types';

export const MARKET_SUMMARY_REFRESH_MS = 10000;

export type MarketSummaryListener = (loading: boolean, error: string, data: MarketSummary | undefined) => void;
export type MarketSummarySource = (signal: AbortSignal) => Promise<ApiResult<MarketSummary>>;

/**
 * The market-wide totals, polled every 10 s while anyone listens. There is one timer, always cleared before
 * it is armed, and each fetch carries a generation: the answer of a fetch that was superseded (a listener
 * left and a new one came while it ran) changes nothing and arms nothing, so polling never doubles.
 */
export class MarketSummaryStore {
  data: MarketSummary | undefined = undefined;
  loading = true;
  error = '';
  readonly cbs = new Map<number, MarketSummaryListener>();
  timeout: ReturnType<typeof setTimeout> | undefined = undefined;
  readonly #source: MarketSummarySource;
  #nextId = 0;
  #generation = 0;

  constructor(source: MarketSummarySource = (signal) => getMarketSummary(signal)) {
    this.#source = source;
  }

  subscribe(listener: MarketSummaryListener): () => void {
    const id = ++this.#nextId;
    this.cbs.set(id, listener);
    if (this.cbs.size === 1) void this.fetch();
    else listener(this.loading, this.error, this.data);
    return () => {
      if (!this.cbs.delete(id) || this.cbs.size > 0) return;
      this.#clearTimer();
      this.#generation += 1;
    };
  }

  async fetch(): Promise<void> {
    this.#clearTimer();
    const generation = ++this.#generation;
    this.loading = true;
    this.#tell();
    let answer: ApiResult<MarketSummary>;
    try {
      // Never cancelled: a fetch that is no longer wanted is dropped by its generation.
      answer = await this.#source(new AbortController().signal);
    } catch {
      answer = { success: false, code: 501, message: 'REQUEST_FAILED' };
    }
    if (generation !== this.#generation || this.cbs.size === 0) return;
    this.loading = false;
    if (answer.success && answer.data && typeof answer.data === 'object') {
      this.data = answer.data;
      this.error = '';
    } else if (!answer.success) {
      this.error = answer.message ?? '';
    }
    this.#tell();
    this.#clearTimer();
    this.timeout = setTimeout(() => {
      this.timeout = undefined;
      void this.fetch();
    }, MARKET_SUMMARY_REFRESH_MS);
  }

  /** Whether a next fetch is armed (for tests and diagnostics). */
  get armed(): boolean {
    return this.timeout !== undefined;
  }

  #clearTimer(): void {
    clearTimeout(this.timeout);
    this.timeout = undefined;
  }

  #tell(): void {
    tellEach([...this.cbs.values()], (cb) => cb(this.loading, this.error, this.data));
  }
}

export const marketSummaryStore = new MarketSummaryStore();

export interface MarketSummaryView {
  data: Holder<MarketSummary | undefined>;
  loading: Holder<boolean>;
  message: Holder<string>;
  destroy(): void;
}

/** The summary for a view's lifetime; an absent value in a report leaves the one before. */
export function useMarketSummary(store: Pick<MarketSummaryStore, 'subscribe'> = marketSummaryStore): MarketSummaryView {
  const data = settable<MarketSummary | undefined>(undefined);
  const loading = settable(true);
  const message = settable('');
  const remove = store.subscribe((isLoading, error, summary) => {
    if (isLoading !== undefined) loading.set(isLoading);
    if (error !== undefined) message.set(error);
    if (summary !== undefined) data.set(summary);
  });
  onOwnerDestroy(remove);
  return { data: readonlyHolder(data), loading: readonlyHolder(loading), message: readonlyHolder(message), destroy: remove };
}
