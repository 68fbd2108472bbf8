import { isOrderFinal, type Order } from '../../trading/orders/types';
import type { OrderQueueEntry, QueueSide } from './orderQueueService';

/** The user's orders standing in this queue: not final, of the side and price, with an exchange id. */
export function ownQueueOrders(orders: readonly Order[] | undefined, type: QueueSide, price: number): Order[] {
  return (orders ?? []).filter(
    (o) => !isOrderFinal(o.status) && o.type.toLowerCase() === type && o.price === price && o.jatsIdInt > 0n,
  );
}

/**
 * The next own order past the loaded rows: in the newest-first list, the last whose exchange id is above the
 * last row's. `index` is -1 when there is none (also while no row is loaded).
 */
export function nextOwnOrder(own: readonly Order[], rows: readonly OrderQueueEntry[]): { order?: Order; index: number } {
  const last = rows[rows.length - 1];
  if (!last) return { index: -1 };
  for (let i = own.length - 1; i >= 0; i--) {
    if (own[i].jatsIdInt > last.seqInt) return { order: own[i], index: i };
  }
  return { index: -1 };
}

/** "<n - (k + 1)> / <n>". */
export const ownCounter = (n: number, index: number): string => `${n - (index + 1)} / ${n}`;

/** The cursor that starts a page at the order: its id minus one, as text. */
export const cursorBefore = (order: Order): string => (order.jatsIdInt > 0n ? (order.jatsIdInt - 1n).toString() : '0');
