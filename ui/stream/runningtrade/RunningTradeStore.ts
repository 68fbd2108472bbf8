import { RefCountedMap } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import { ALL_TRADES, type MarketSocket } from '../connection/MarketSocket';
import type { RunningTrade } from '../parse/trade';

export type RunningTradeCallback = (trade: RunningTrade) => void;

type TradeSocket = Pick<MarketSocket, 'subscribe' | 'unsubscribe' | 'onStateChange' | 'onDataTrade' | 'isOpen'>;

/**
 * The running trade of one window: every view's codes multiplexed onto one "trade" subscription of the
 * market connection. While anyone follows all trades the server sends "ALL" and the store filters; else the
 * server has the union of the codes in use.
 */
export class RunningTradeStore {
  readonly #socket: TradeSocket;
  readonly #entries: RefCountedMap<string, null, RunningTradeCallback>;
  /** Codes that gained their first subscriber / lost their last one in the call under way. */
  #started: string[] = [];
  #stopped: string[] = [];
  #removeListener: (() => void) | undefined;

  constructor(socket: TradeSocket) {
    this.#socket = socket;
    this.#entries = new RefCountedMap<string, null, RunningTradeCallback>({
      create: () => null,
      start: (code) => this.#started.push(code),
      stop: (code) => this.#stopped.push(code),
    });
    socket.onStateChange((state) => {
      if (state !== 'open' || this.#entries.size === 0) return;
      this.#send('subscribe', this.#followsAll() ? ALL_TRADES : this.#codes().join(','));
    });
  }

  /** An empty list follows every trade; "ALL" inside a list is dropped. */
  subscribe(codes: readonly string[], callback: RunningTradeCallback): () => void {
    const list = [...new Set(codes.filter((c) => c && c !== ALL_TRADES))];
    this.#started = [];
    if (list.length === 0) {
      const remove = this.#entries.subscribe(ALL_TRADES, callback);
      if (this.#started.length) {
        const held = this.#codes();
        if (held.length) this.#send('unsubscribe', held.join(','));
        this.#send('subscribe', ALL_TRADES);
        this.#ensureListener();
      }
      return () => this.#leaveAll(remove);
    }
    const removers = list.map((code) => this.#entries.subscribe(code, callback));
    const noted = this.#started;
    if (noted.length) {
      if (!this.#followsAll()) this.#send('subscribe', noted.join(','));
      this.#ensureListener();
    }
    return () => this.#leaveCodes(removers);
  }

  /** Codes held, "ALL" left out. */
  codes(): string[] {
    return this.#codes();
  }

  #leaveCodes(removers: Array<() => void>): void {
    this.#stopped = [];
    for (const remove of removers) remove();
    const emptied = this.#stopped;
    if (emptied.length && !this.#followsAll()) this.#send('unsubscribe', emptied.join(','));
    if (this.#entries.size === 0) this.#dropListener();
  }

  #leaveAll(remove: () => void): void {
    this.#stopped = [];
    remove();
    if (!this.#stopped.length) return;
    this.#send('unsubscribe', ALL_TRADES);
    const held = this.#codes();
    if (held.length) this.#send('subscribe', held.join(','));
    else this.#dropListener();
  }

  #followsAll(): boolean {
    return this.#entries.has(ALL_TRADES);
  }

  #codes(): string[] {
    return this.#entries.keys().filter((k) => k !== ALL_TRADES);
  }

  #send(what: 'subscribe' | 'unsubscribe', key: string): void {
    // A command while the connection is not open is skipped: the next "open" subscribes everything held.
    if (!this.#socket.isOpen) return;
    if (what === 'subscribe') this.#socket.subscribe('trade', key);
    else this.#socket.unsubscribe('trade', key);
  }

  #ensureListener(): void {
    this.#removeListener ??= this.#socket.onDataTrade(ALL_TRADES, (trade) => {
      tellEach(this.#entries.subscribers(ALL_TRADES), (cb) => cb(trade));
      if (trade.code !== ALL_TRADES) tellEach(this.#entries.subscribers(trade.code), (cb) => cb(trade));
    });
  }

  #dropListener(): void {
    this.#removeListener?.();
    this.#removeListener = undefined;
  }
}
