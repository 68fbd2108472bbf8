import { page } from '../../session/api/page';
import type { RawFrame } from '../parse/frame';
import { orderBookFrameCode, parseOrderBookFrame, type OrderBookFrame } from '../parse/orderBook';
import { parsePriceFrame, priceFrameCode, type LivePrice } from '../parse/price';
import { parseStatusFrame, type MarketStatus } from '../parse/status';
import { parseTradeFrame, type RunningTrade } from '../parse/trade';
import { KeyedListeners, ListenerList } from './listeners';
import { StreamSocket, type KeyRequest, type StreamSocketOptions } from './StreamSocket';
import type { SocketState } from './WebSocketConnection';

export const ALL_TRADES = 'ALL';

export interface MarketSocketOptions extends StreamSocketOptions {
  /** What a "BC$reload" frame does; reloads the page unless replaced. */
  reload?: () => void;
}

/** A connection to the market endpoint: prices, order books, trades and the market status. */
export class MarketSocket extends StreamSocket {
  readonly #state = new ListenerList<[SocketState, number]>();
  readonly #prices = new KeyedListeners<[LivePrice]>();
  readonly #orderBooks = new KeyedListeners<[OrderBookFrame]>();
  readonly #trades = new KeyedListeners<[RunningTrade]>();
  readonly #status = new ListenerList<[MarketStatus, MarketStatus]>();
  readonly #reload: () => void;

  constructor(endpoint: string, requestKey: KeyRequest, options: MarketSocketOptions = {}) {
    super(endpoint, requestKey, options);
    this.#reload = options.reload ?? (() => page.reload());
  }

  subscribe(type: string, key: string, channel = 'market'): void {
    this.sendCommand(['sub', channel, type, key].join('|'));
  }

  unsubscribe(type: string, key: string, channel = 'market'): void {
    this.sendCommand(['unsub', channel, type, key].join('|'));
  }

  onStateChange(listener: (state: SocketState, code: number) => void): () => void {
    return this.#state.add(listener);
  }

  onDataPrice(code: string, listener: (price: LivePrice) => void): () => void {
    return this.#prices.add(code, listener);
  }

  onDataOrderBook(code: string, listener: (frame: OrderBookFrame) => void): () => void {
    return this.#orderBooks.add(code, listener);
  }

  /** `code` is a company code or "ALL" for every trade. */
  onDataTrade(code: string, listener: (trade: RunningTrade) => void): () => void {
    return this.#trades.add(code, listener);
  }

  onStatus(listener: (current: MarketStatus, prev: MarketStatus) => void): () => void {
    return this.#status.add(listener);
  }

  protected notifyState(state: SocketState, code: number): void {
    this.#state.emit(state, code);
  }

  protected handleFrame({ type, payload }: RawFrame): void {
    switch (type) {
      case 'BC':
        if (payload.split('|')[0] === 'reload') this.#reload();
        return;
      case 'price': {
        // Most codes on the wire have no listener in this window; skip parsing those.
        const code = priceFrameCode(payload);
        if (!this.#prices.has(code)) return;
        const price = parsePriceFrame(payload);
        if (price) this.#prices.emit(code, price);
        return;
      }
      case 'order_book': {
        const code = orderBookFrameCode(payload);
        if (code === null || !this.#orderBooks.has(code)) return;
        const frame = parseOrderBookFrame(payload);
        if (frame) this.#orderBooks.emit(code, frame);
        return;
      }
      case 'trade': {
        if (this.#trades.keyCount === 0) return;
        const trade = parseTradeFrame(payload);
        if (!trade) return;
        this.#trades.emit(ALL_TRADES, trade);
        if (trade.code !== ALL_TRADES) this.#trades.emit(trade.code, trade);
        return;
      }
      case 'status': {
        if (this.#status.size === 0) return;
        const status = parseStatusFrame(payload);
        if (status) this.#status.emit(status.current, status.prev);
        return;
      }
      default:
        return;
    }
  }
}
