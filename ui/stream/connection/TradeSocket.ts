import type { RawFrame } from '../parse/frame';
import {
  parseBalanceFrame,
  parseOrderFrame,
  parseStockFrame,
  type Balance,
  type OrderFrame,
  type PortfolioStockEntry,
} from '../parse/tradeFrames';
import { ListenerList } from './listeners';
import { StreamSocket, type KeyRequest, type StreamSocketOptions } from './StreamSocket';
import type { SocketState } from './WebSocketConnection';

/** The connection to the trade endpoint: the account's orders, balance and positions. */
export class TradeSocket extends StreamSocket {
  readonly #state = new ListenerList<[SocketState, number]>();
  readonly #stock = new ListenerList<[PortfolioStockEntry[]]>();
  readonly #balance = new ListenerList<[Balance]>();
  readonly #order = new ListenerList<[OrderFrame]>();

  constructor(endpoint: string, requestKey: KeyRequest, options: StreamSocketOptions = {}) {
    super(endpoint, requestKey, options);
  }

  /** Channel first, unlike the market connection's. */
  subscribe(channel: string, type: string, key: string): void {
    this.sendCommand(['sub', channel, type, key].join('|'));
  }

  unsubscribe(channel: string, type: string, key: string): void {
    this.sendCommand(['unsub', channel, type, key].join('|'));
  }

  onStateChange(listener: (state: SocketState, code: number) => void): () => void {
    return this.#state.add(listener);
  }

  onOrder(listener: (frame: OrderFrame) => void): () => void {
    return this.#order.add(listener);
  }

  onPortfolioBalance(listener: (balance: Balance) => void): () => void {
    return this.#balance.add(listener);
  }

  onPortfolioStock(listener: (entries: PortfolioStockEntry[]) => void): () => void {
    return this.#stock.add(listener);
  }

  protected notifyState(state: SocketState, code: number): void {
    this.#state.emit(state, code);
  }

  protected handleFrame({ type, payload }: RawFrame): void {
    switch (type) {
      case 'stock':
        if (this.#stock.size > 0) this.#stock.emit(parseStockFrame(payload));
        return;
      case 'balance': {
        if (this.#balance.size === 0) return;
        const balance = parseBalanceFrame(payload);
        if (balance) this.#balance.emit(balance);
        return;
      }
      case 'order': {
        if (this.#order.size === 0) return;
        const order = parseOrderFrame(payload);
        if (order) this.#order.emit(order);
        return;
      }
      default:
        return;
    }
  }
}
