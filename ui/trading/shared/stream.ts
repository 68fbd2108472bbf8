import type { OrderFrame, Balance, PortfolioStockEntry } from '../../stream/parse/tradeFrames';
import type { SocketState } from '../../stream/connection/WebSocketConnection';
import { isFastTrade, type User } from '../../session/sessionStore';

/** What the account stores need of the trade connection. */
export interface TradeStream {
  readonly isOpen: boolean;
  subscribe(channel: string, type: string, key: string): void;
  unsubscribe(channel: string, type: string, key: string): void;
  onStateChange(listener: (state: SocketState, code: number) => void): () => void;
  onOrder(listener: (frame: OrderFrame) => void): () => void;
  onPortfolioBalance(listener: (balance: Balance) => void): () => void;
  onPortfolioStock(listener: (entries: PortfolioStockEntry[]) => void): () => void;
}

export const PORTFOLIO_CHANNEL = 'portfolio';

/** The account's subscription key: the fast-trade roles route through "OUCH", everyone else through "FIX". */
export function portfolioKey(user: User | null | undefined): string {
  if (!user) return '';
  return `${user.accountNumber}_${isFastTrade(user) ? 'OUCH' : 'FIX'}`;
}

export type FrameType = 'order' | 'balance' | 'stock';

/**
 * One store's subscription to one frame type: at most one listener at a time, and "unsub" only while the
 * connection is open (a closed connection forgot its subscriptions anyway).
 */
export class FrameSubscription {
  #remove: (() => void) | null = null;
  #key = '';

  constructor(
    private readonly stream: TradeStream,
    private readonly type: FrameType,
    private readonly listen: (stream: TradeStream) => () => void,
  ) {}

  get active(): boolean {
    return this.#remove !== null;
  }

  start(key: string): void {
    this.#remove?.();
    this.#key = key;
    this.stream.subscribe(PORTFOLIO_CHANNEL, this.type, key);
    this.#remove = this.listen(this.stream);
  }

  stop(): void {
    if (!this.#remove) return;
    this.#remove();
    this.#remove = null;
    if (this.stream.isOpen) this.stream.unsubscribe(PORTFOLIO_CHANNEL, this.type, this.#key);
  }
}
