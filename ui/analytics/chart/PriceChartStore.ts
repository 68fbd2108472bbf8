import type { ApiResult } from '../../session/api/apiRequest';
import { KeyedPoller } from '../../shell/store/poller';
import { RefCountedMap } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import type { PricePoint } from './PriceChartService';

export const PRICE_CHART_REFRESH_MS = 30000;

export type PriceChartCallback = (data: PricePoint[] | undefined, loading: boolean, message: string) => void;

export interface PriceChartEntry {
  /** Absent until the first answer. */
  data: PricePoint[] | undefined;
  loading: boolean;
  /** The message of the last failed fetch other than a 404. */
  message: string;
}

export type GetPriceChart = (code: string, cursor: string) => Promise<ApiResult<PricePoint[]>>;

/** The well-formed points of an answer; anything else in it is left out rather than drawn. */
function answeredPoints(data: unknown): PricePoint[] {
  if (!Array.isArray(data)) return [];
  return data.filter(
    (p): p is PricePoint =>
      !!p && typeof p === 'object' && typeof (p as PricePoint).time === 'string' && typeof (p as PricePoint).price === 'number' && Number.isFinite((p as PricePoint).price),
  ).map((p) => ({ time: p.time, price: p.price }));
}

/** Each answered point replaces the held one of the same time where it stands, or joins at the end. */
export function mergePricePoints(held: readonly PricePoint[], answered: readonly PricePoint[]): PricePoint[] {
  const merged = held.slice();
  const at = new Map<string, number>();
  merged.forEach((p, i) => at.set(p.time, i));
  for (const point of answered) {
    const i = at.get(point.time);
    if (i === undefined) {
      at.set(point.time, merged.length);
      merged.push(point);
    } else {
      merged[i] = point;
    }
  }
  return merged;
}

/**
 * One polled intraday series per code, shared by every view of that code. The next fetch is armed only
 * after an answer, so an entry never has two fetches in flight; an answer for an entry whose last
 * subscriber left changes nothing.
 */
export class PriceChartStore {
  readonly #entries: RefCountedMap<string, PriceChartEntry, PriceChartCallback>;
  readonly #poller: KeyedPoller<string, { entry: PriceChartEntry; answer: ApiResult<PricePoint[]> }>;

  constructor(getPriceChart: GetPriceChart, refreshMs = PRICE_CHART_REFRESH_MS) {
    this.#entries = new RefCountedMap<string, PriceChartEntry, PriceChartCallback>({
      create: () => ({ data: undefined, loading: false, message: '' }),
      start: (code) => this.execFetch(code),
      join: (code) => this.sendCurrentData(code),
      stop: (code) => this.#poller.stop(code),
    });
    this.#poller = new KeyedPoller({
      begin: (code) => {
        const entry = this.#entries.entry(code);
        if (!entry) return;
        entry.loading = true;
        this.sendCurrentData(code);
      },
      run: async (code) => {
        const entry = this.#entries.entry(code)!;
        const last = entry.data?.[entry.data.length - 1];
        let answer: ApiResult<PricePoint[]>;
        try {
          answer = await getPriceChart(code, last ? last.time : '');
        } catch (err) {
          console.error('price chart fetch failed', err);
          answer = { success: false, code: 501, message: 'REQUEST_FAILED' };
        }
        return { entry, answer };
      },
      answer: (code, { entry, answer }) => {
        if (this.#entries.entry(code) !== entry) return;
        entry.loading = false;
        if (answer.success) {
          const points = answeredPoints(answer.data);
          entry.data = entry.data ? mergePricePoints(entry.data, points) : points;
        } else if (answer.code === 404) {
          entry.data = [];
        } else {
          entry.message = typeof answer.message === 'string' ? answer.message : '';
        }
        this.sendCurrentData(code);
      },
      nextDelay: () => refreshMs,
    });
  }

  /** Subscribes to a code's series; the first subscriber starts its polling, the last stops it. */
  subscribe(code: string, callback: PriceChartCallback): () => void {
    return this.#entries.subscribe(code, callback);
  }

  /** Fetches the code's series now (dropping a pending re-fetch) and keeps polling it. */
  execFetch(code: string): void {
    if (this.#entries.has(code)) this.#poller.start(code);
  }

  /** Hands the code's current state to every subscriber of it. */
  sendCurrentData(code: string): void {
    const entry = this.#entries.entry(code);
    if (!entry) return;
    tellEach(this.#entries.subscribers(code), (cb) => cb(entry.data, entry.loading, entry.message));
  }

  /** The entry of a code while it has subscribers. */
  entry(code: string): Readonly<PriceChartEntry> | undefined {
    return this.#entries.entry(code);
  }
}
