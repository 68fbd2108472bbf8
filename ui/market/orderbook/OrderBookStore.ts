import type { ApiResult } from '../../session/api/apiRequest';
import { RefCountedMap } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import type { MarketSocket } from '../../stream/connection/MarketSocket';
import { emptyOrderBook, type OrderBook } from '../../stream/parse/orderBook';
import { mergeOrderBookFrame, withDisplayTexts, type ResolveLog } from './merge';

export const ORDER_BOOK_TYPE = 'order_book';
/** A snapshot asked for while the connection is not open waits this long once, so frames can follow it. */
export const SNAPSHOT_WAIT_MS = 200;

export type OrderBookCallback = (loading: boolean, data: OrderBook | undefined, message: string) => void;

export type OrderBookSocket = Pick<MarketSocket, 'subscribe' | 'unsubscribe' | 'onDataOrderBook' | 'onStateChange' | 'isOpen'>;

export interface OrderBookStoreDeps {
  socket: OrderBookSocket;
  getOrderBook: (code: string) => Promise<ApiResult<OrderBook>>;
  wait?: (ms: number) => Promise<void>;
  log?: ResolveLog;
}

interface Entry {
  data: OrderBook | undefined;
  loading: boolean;
  message: string;
  promise: Promise<void> | undefined;
  fetched: boolean;
  unsub: (() => void) | undefined;
  /** "sub" was sent on the current connection. */
  subscribed: boolean;
}

const defaultWait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** A snapshot record completed with zeros where the back end left fields out. */
export function normaliseBook(raw: Partial<OrderBook> | null | undefined): OrderBook {
  const book = emptyOrderBook();
  if (!raw || typeof raw !== 'object') return book;
  const n = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  book.bids = withDisplayTexts(raw.bids);
  book.offers = withDisplayTexts(raw.offers);
  book.totalBidLot = n(raw.totalBidLot);
  book.totalBidFreq = n(raw.totalBidFreq);
  book.totalOfferLot = n(raw.totalOfferLot);
  book.totalOfferFreq = n(raw.totalOfferFreq);
  for (const key of Object.keys(book.theo) as Array<keyof OrderBook['theo']>) book.theo[key] = n(raw.theo?.[key]);
  for (const key of Object.keys(book.summary) as Array<keyof OrderBook['summary']>) {
    book.summary[key] = n(raw.summary?.[key]);
  }
  return book;
}

/**
 * One live order book per code for the window: a REST snapshot, then every frame of the order-book
 * connection merged into it in place. The book object handed to listeners stays the same between frames.
 */
export class OrderBookStore {
  readonly #deps: OrderBookStoreDeps;
  readonly #wait: (ms: number) => Promise<void>;
  readonly #entries: RefCountedMap<string, Entry, OrderBookCallback>;

  constructor(deps: OrderBookStoreDeps) {
    this.#deps = deps;
    this.#wait = deps.wait ?? defaultWait;
    this.#entries = new RefCountedMap<string, Entry, OrderBookCallback>({
      create: () => ({
        data: undefined,
        loading: false,
        message: '',
        promise: undefined,
        fetched: false,
        unsub: undefined,
        subscribed: false,
      }),
      start: (code, entry) => this.#initData(code, entry),
      join: (code, entry, listener) => {
        if (entry.fetched || entry.promise) listener(entry.loading, entry.data, entry.message);
        else this.#initData(code, entry);
      },
      stop: (code, entry) => {
        entry.unsub?.();
        entry.unsub = undefined;
        if (entry.subscribed && this.#deps.socket.isOpen) this.#deps.socket.unsubscribe(ORDER_BOOK_TYPE, code);
        entry.subscribed = false;
      },
    });
    deps.socket.onStateChange((state) => {
      if (state === 'open') this.#reopen();
    });
  }

  subscribe(code: string, callback: OrderBookCallback): () => void {
    return this.#entries.subscribe(code, callback);
  }

  /** Codes that have listeners. */
  codes(): string[] {
    return this.#entries.keys();
  }

  #tell(code: string, entry: Entry): void {
    tellEach(this.#entries.subscribers(code), (cb) => cb(entry.loading, entry.data, entry.message));
  }

  #reopen(): void {
    for (const code of this.#entries.keys()) {
      const entry = this.#entries.entry(code);
      if (!entry) continue;
      entry.subscribed = false;
      // A snapshot still pending subscribes by itself when it answers.
      if (entry.promise) continue;
      entry.fetched = false;
      this.#initData(code, entry);
    }
  }

  #initData(code: string, entry: Entry): void {
    entry.loading = true;
    this.#tell(code, entry);
    entry.promise = this.#getOrderBookData(code, entry);
  }

  async #getOrderBookData(code: string, entry: Entry): Promise<void> {
    if (!this.#deps.socket.isOpen) await this.#wait(SNAPSHOT_WAIT_MS);
    let answer: ApiResult<OrderBook>;
    try {
      answer = await this.#deps.getOrderBook(code);
    } catch (err) {
      answer = { success: false, code: 501, message: 'REQUEST_FAILED' };
      console.error('order book snapshot failed', err);
    }
    // Nobody shows the code any more (or a newer entry took its place): the answer is void.
    if (this.#entries.entry(code) !== entry) return;
    entry.loading = false;
    // A missing book (404) shows as an empty one; a success never shows as an error.
    entry.message = answer.success || answer.code === 404 ? '' : answer.message || 'REQUEST_FAILED';
    entry.data = answer.data && typeof answer.data === 'object' ? normaliseBook(answer.data) : emptyOrderBook();
    entry.promise = undefined;
    entry.fetched = answer.success === true;
    this.#tell(code, entry);
    if (this.#entries.count(code) > 0 && this.#deps.socket.isOpen) this.#subMarket(code, entry);
  }

  #subMarket(code: string, entry: Entry): void {
    this.#deps.socket.subscribe(ORDER_BOOK_TYPE, code);
    entry.subscribed = true;
    entry.unsub?.();
    entry.unsub = this.#deps.socket.onDataOrderBook(code, (frame) => {
      if (!mergeOrderBookFrame(entry.data, frame, this.#deps.log)) return;
      this.#tell(code, entry);
    });
  }
}
