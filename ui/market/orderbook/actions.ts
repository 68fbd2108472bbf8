import type { Company } from '../../stream/live/types';
import type { Order } from '../../trading/orders/types';
import { isOrderInProgress } from '../../trading/orders/types';
import type { BookSideName } from './rowContext';
import { NO_IN_PROGRESS } from './widget';

/**
 * What the book's clicks open. The dialogs and windows behind them belong to other views; the host of the
 * widget hands them in, and a missing one leaves its click without effect.
 */
export interface OrderBookActions {
  openQueue(company: Company, side: BookSideName, price: number): void;
  openSpeedOrder(company: Company, price: number, anchor: HTMLElement | null): void;
  openCompany(code: string, init?: { initTab: 'order'; initType: 'BUY' | 'SELL'; initPrice: number }): void;
  /** Withdraws at once (no confirmation preference) or after the cancel confirmation. */
  withdraw(company: Company, orders: Order[], side: BookSideName, price: number): void;
  /** Shows a failure to the user. */
  showError(message: string): void;
}

/** The user's in-progress orders of a side at a price; the error text when there are none. */
export function ordersToWithdraw(
  orders: readonly Order[],
  side: BookSideName,
  price: number,
): { orders: Order[] } | { error: string } {
  const type = side === 'buy' ? 'BUY' : 'SELL';
  const found = orders.filter((o) => isOrderInProgress(o.status) && o.type === type && o.price === price);
  return found.length ? { orders: found } : { error: NO_IN_PROGRESS };
}
