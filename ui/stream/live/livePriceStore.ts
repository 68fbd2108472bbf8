import type { ApiResult } from '../../session/api/apiRequest';
import { newId, RefCountedMap } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import type { MarketSocket } from '../connection/MarketSocket';
import { toLivePrice, type CompanyPrice, type LivePrice } from './types';

export type LivePriceStatus = 'waiting' | 'sent';
export type LivePriceCallback = (status: LivePriceStatus, price: LivePrice | undefined) => void;

export interface PriceBatchSource {
  getPriceMany(codes: readonly string[]): Promise<ApiResult<Record<string, CompanyPrice>>>;
}

type PriceSocket = Pick<MarketSocket, 'subscribe' | 'unsubscribe' | 'onStateChange' | 'onDataPrice' | 'isOpen'>;

interface Entry {
  current: LivePrice | undefined;
  status: LivePriceStatus;
  removeFrameListener: (() => void) | undefined;
}

function priceOf(data: unknown, code: string): CompanyPrice | undefined {
  if (!data || typeof data !== 'object' || !Object.hasOwn(data, code)) return undefined;
  return (data as Record<string, CompanyPrice>)[code];
}

/**
 * The live price per company code: one stream subscription per code however many views show it, renewed
 * on every open of the market connection with one batch snapshot for all held codes.
 */
export class LivePriceStore {
  readonly #socket: PriceSocket;
  readonly #source: PriceBatchSource;
  /** Id of the newest batch snapshot in flight; older answers are void. */
  #latestBatch: string | null = null;
  readonly #codes: RefCountedMap<string, Entry, LivePriceCallback>;

  constructor(socket: PriceSocket, source: PriceBatchSource) {
    this.#socket = socket;
    this.#source = source;
    this.#codes = new RefCountedMap<string, Entry, LivePriceCallback>({
      create: () => ({ current: undefined, status: 'waiting', removeFrameListener: undefined }),
      start: (code, entry, callback) => {
        if (this.#socket.isOpen) this.#subscribeCode(code, entry, undefined);
        else callback(entry.status, entry.current);
      },
      join: (_code, entry, callback) => callback(entry.status, entry.current),
      stop: (code, entry) => {
        entry.removeFrameListener?.();
        entry.removeFrameListener = undefined;
        this.#socket.unsubscribe('price', code);
      },
    });
    socket.onStateChange((state) => {
      if (state === 'open') void this.#renew();
    });
  }

  subscribe(code: string, callback: LivePriceCallback): () => void {
    return this.#codes.subscribe(code, callback);
  }

  /** Codes currently held. */
  codes(): string[] {
    return this.#codes.keys();
  }

  current(code: string): LivePrice | undefined {
    return this.#codes.entry(code)?.current;
  }

  async #renew(): Promise<void> {
    const codes = this.#codes.keys();
    if (codes.length === 0) return;
    const id = newId();
    this.#latestBatch = id;
    let answer: ApiResult<Record<string, CompanyPrice>>;
    try {
      answer = await this.#source.getPriceMany(codes);
    } catch {
      answer = { success: false, code: 501 };
    }
    if (this.#latestBatch !== id) return;
    this.#latestBatch = null;
    const prices = answer.success ? answer.data : undefined;
    for (const code of codes) {
      const entry = this.#codes.entry(code);
      if (entry) this.#subscribeCode(code, entry, priceOf(prices, code));
    }
  }

  #subscribeCode(code: string, entry: Entry, price: CompanyPrice | undefined): void {
    this.#socket.subscribe('price', code);
    entry.current = toLivePrice(price);
    entry.status = 'sent';
    tellEach(this.#codes.subscribers(code), (cb) => cb('sent', entry.current));
    entry.removeFrameListener?.();
    entry.removeFrameListener = this.#socket.onDataPrice(code, (live) => {
      entry.current = live;
      tellEach(this.#codes.subscribers(code), (cb) => cb('sent', live));
    });
  }
}
