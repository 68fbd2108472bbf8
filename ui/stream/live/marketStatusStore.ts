import type { ApiResult } from '../../session/api/apiRequest';
import { RefCounted } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import type { MarketSocket } from '../connection/MarketSocket';
import { MarketStatus, type MarketStatusInfo } from '../parse/status';

export type MarketStatusCallback = (data: MarketStatusInfo | undefined, loading: boolean, error: string) => void;

export interface MarketStatusSource {
  getMarketStatus(): Promise<ApiResult<MarketStatusInfo>>;
}

type StatusSocket = Pick<MarketSocket, 'subscribe' | 'unsubscribe' | 'onStateChange' | 'onStatus' | 'isOpen'>;

/** The exchange's session state: a REST snapshot, then "status" frames, renewed on every open. */
export class MarketStatusStore {
  data: MarketStatusInfo | undefined = undefined;
  loading = true;
  error = '';
  readonly #socket: StatusSocket;
  readonly #source: MarketStatusSource;
  readonly #subscribers: RefCounted<MarketStatusCallback>;
  #removeStatusListener: (() => void) | undefined;
  /** Only the newest snapshot's answer applies. */
  #snapshotRun = 0;

  constructor(socket: StatusSocket, source: MarketStatusSource) {
    this.#socket = socket;
    this.#source = source;
    this.#subscribers = new RefCounted<MarketStatusCallback>({
      start: () => void this.#snapshot(),
      join: (callback) => callback(this.data, this.loading, this.error),
      stop: () => {
        this.#snapshotRun += 1;
        this.#removeStatusListener?.();
        this.#removeStatusListener = undefined;
        if (this.#socket.isOpen) this.#socket.unsubscribe('status', 'TRADE');
      },
    });
    socket.onStateChange((state) => {
      if (state === 'open' && this.#subscribers.count > 0) void this.#snapshot();
    });
  }

  subscribe(callback: MarketStatusCallback): () => void {
    return this.#subscribers.subscribe(callback);
  }

  #tell(): void {
    tellEach(this.#subscribers.subscribers(), (cb) => cb(this.data, this.loading, this.error));
  }

  async #snapshot(): Promise<void> {
    const run = ++this.#snapshotRun;
    this.data = undefined;
    this.loading = true;
    this.error = '';
    this.#tell();
    let answer: ApiResult<MarketStatusInfo>;
    try {
      answer = await this.#source.getMarketStatus();
    } catch {
      answer = { success: false, code: 501, message: 'REQUEST_FAILED' };
    }
    if (run !== this.#snapshotRun) return;
    this.data = answer.success ? answer.data : undefined;
    this.loading = false;
    this.error = answer.success ? '' : (answer.message ?? '');
    this.#tell();
    if (!answer.success || !this.#socket.isOpen) return;
    this.#removeStatusListener?.();
    this.#socket.subscribe('status', 'TRADE');
    this.#removeStatusListener = this.#socket.onStatus((current, prev) => {
      this.data = { current, prev };
      this.#tell();
    });
  }
}

type Status = MarketStatus | undefined;

export const isMarketClosed = (s: Status): boolean => s === undefined || s === MarketStatus.MARKET_CLOSED;

export const showsTheoreticalPrice = (s: Status): boolean =>
  s === MarketStatus.MARKET_PRE_OPEN || s === MarketStatus.MARKET_PRE_CLOSE || s === MarketStatus.MARKET_RANDOM_CLOSE;

export const showsBestOrder = (s: Status): boolean =>
  s !== undefined &&
  s !== MarketStatus.MARKET_BREAK &&
  s !== MarketStatus.MARKET_FIRST_SESSION &&
  s !== MarketStatus.MARKET_SECOND_SESSION;

export const isMarketClosing = (s: Status): boolean =>
  s === MarketStatus.MARKET_PRE_CLOSE || s === MarketStatus.MARKET_POST_TRADE || s === MarketStatus.MARKET_RANDOM_CLOSE;

export type MarketInfo = 'closed' | 'break' | 'open';

/** A break right after the pre-opening is the run-up to the first session, so it counts as open. */
export function marketInfo(current: Status, prev: Status): MarketInfo {
  if (isMarketClosed(current)) return 'closed';
  if (current === MarketStatus.MARKET_BREAK && prev !== MarketStatus.MARKET_PRE_OPEN) return 'break';
  return 'open';
}
