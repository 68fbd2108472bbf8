import type { ApiResult } from '../../session/api/apiRequest';
import { frameCoalescer, streamedFrame, type FrameCoalescer, type FrameRequest } from '../../shell/store/frame';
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
  /** Hands `current` to the views once per animation frame, however many prices came since the last. */
  delivery: FrameCoalescer;
}

function priceOf(data: unknown, code: string): CompanyPrice | undefined {
  if (!data || typeof data !== 'object' || !Object.hasOwn(data, code)) return undefined;
  return (data as Record<string, CompanyPrice>)[code];
}

/**
 * The live price per company code: one stream subscription per code however many views show it, renewed
 * on every open of the market connection with one batch snapshot for all held codes. Stream prices reach the
 * views at most once per animation frame per code, the newest one: a busy stock sends far more prices than a
 * screen can show, and each one handed over costs the views a style pass. `current()` is always the newest.
 */
export class LivePriceStore {
  readonly #socket: PriceSocket;
  readonly #source: PriceBatchSource;
  /** Id of the newest batch snapshot in flight; older answers are void. */
  #latestBatch: string | null = null;
  readonly #codes: RefCountedMap<string, Entry, LivePriceCallback>;

  constructor(socket: PriceSocket, source: PriceBatchSource, frame?: FrameRequest) {
    this.#socket = socket;
    this.#source = source;
    this.#codes = new RefCountedMap<string, Entry, LivePriceCallback>({
      create: (code) => {
        const entry: Entry = {
          current: undefined,
          status: 'waiting',
          removeFrameListener: undefined,
          delivery: frameCoalescer(() => tellEach(this.#codes.subscribers(code), (cb) => cb('sent', entry.current)), frame ?? streamedFrame()),
        };
        return entry;
      },
      start: (code, entry, callback) => {
        if (this.#socket.isOpen) this.#subscribeCode(code, entry, undefined);
        else callback(entry.status, entry.current);
      },
      join: (_code, entry, callback) => callback(entry.status, entry.current),
      stop: (code, entry) => {
        entry.delivery.cancel();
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
    entry.delivery.cancel();
    tellEach(this.#codes.subscribers(code), (cb) => cb('sent', entry.current));
    entry.removeFrameListener?.();
    entry.removeFrameListener = this.#socket.onDataPrice(code, (live) => {
      entry.current = live;
      entry.delivery.request();
    });
  }
}
