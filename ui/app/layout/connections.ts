import type { Readable } from 'svelte/store';

/** What decides which stream connections a signed-in window runs. */
export interface ConnectionInput {
  online: boolean;
  hasSession: boolean;
  /** The trading session's access token; null without one. */
  tradeToken: string | null;
}

export interface WantedConnections {
  market: boolean;
  orderBook: boolean;
  trade: boolean;
}

export function wantedConnections(input: ConnectionInput): WantedConnections {
  const signedIn = input.online && input.hasSession;
  return { market: signedIn, orderBook: signedIn, trade: signedIn && input.tradeToken !== null };
}

export interface ConnectableSocket {
  /** Starts the connection; `onStale` is called when its keep-alive goes unanswered. Returns the disposer. */
  connect(onStale?: () => void): () => void;
}

export interface LayoutSockets {
  market: ConnectableSocket;
  orderBook: ConnectableSocket;
  trade: ConnectableSocket;
}

/** One socket held open while wanted; a dead one is closed and opened again from scratch. */
class ConnectionSlot {
  #dispose: (() => void) | null = null;
  #key: unknown = undefined;
  readonly #socket: ConnectableSocket;

  constructor(socket: ConnectableSocket) {
    this.#socket = socket;
  }

  /** `key` changing while wanted reconnects (a new trading token needs a new socket key). */
  apply(wanted: boolean, key: unknown): void {
    if (!wanted) {
      this.close();
      return;
    }
    if (this.#dispose && Object.is(key, this.#key)) return;
    this.close();
    this.#key = key;
    this.#open();
  }

  close(): void {
    const dispose = this.#dispose;
    this.#dispose = null;
    dispose?.();
  }

  #open(): void {
    let own: (() => void) | null = null;
    const onStale = () => {
      // Only the connection this callback was given for may restart itself.
      if (this.#dispose !== own) return;
      this.close();
      this.#open();
    };
    own = this.#socket.connect(onStale);
    this.#dispose = own;
  }
}

/**
 * Keeps the market and order-book connections up while online with a session, and the trade connection
 * while online with a trading session (a new trading token reconnects it). Returns the function that
 * closes all three.
 */
export function followConnections(input: Readable<ConnectionInput>, sockets: LayoutSockets): () => void {
  const market = new ConnectionSlot(sockets.market);
  const orderBook = new ConnectionSlot(sockets.orderBook);
  const trade = new ConnectionSlot(sockets.trade);
  const stop = input.subscribe((value) => {
    const wanted = wantedConnections(value);
    market.apply(wanted.market, true);
    orderBook.apply(wanted.orderBook, true);
    trade.apply(wanted.trade, value.tradeToken);
  });
  return () => {
    stop();
    market.close();
    orderBook.close();
    trade.close();
  };
}
