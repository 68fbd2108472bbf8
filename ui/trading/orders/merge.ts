import type { OrderFrame } from '../../stream/parse/tradeFrames';
import { parseJatsId, storedStatus, type Order, type OrderSide } from './types';

export interface MergeOutcome {
  /** The list after the merge; still missing when it was missing (the new order is then dropped). */
  data: Order[] | undefined;
  /** The order as the frame left it (also when it was dropped). */
  order: Order;
  isNew: boolean;
  /**
   * The server's picture must be fetched again (a rejected withdrawal or amendment, a rejected open order, an
   * order met without its stock or side).
   */
  refetch: boolean;
}

const isRejection = (frame: OrderFrame) => frame.action === 'R';

/** The stock and side of an order as the request that placed it sent them. */
export interface SentOrder {
  code: string;
  type: OrderSide;
}

/** The orders that answered requests, by id. */
export type SentOrders = (id: number) => SentOrder | undefined;

const sideOf = (type: string): OrderSide | '' => (type === 'BUY' || type === 'SELL' ? type : '');

/** An order whose stock or side is still unknown. */
export const unnamed = (order: Order): boolean => !order.code || !sideOf(order.type);

/** The order with the stock and side its request sent, where it lacks them. */
export const namedBy = (order: Order, sent: SentOrder): Order => ({
  ...order,
  code: order.code || sent.code,
  type: sideOf(order.type) || sent.type,
});

function orderFromFrame(frame: OrderFrame, sent: SentOrders): Order {
  const rejection = isRejection(frame);
  const order: Order = {
    id: frame.id,
    jatsId: frame.jatsId,
    jatsIdInt: parseJatsId(frame.jatsId),
    status: 'SUBMITTED',
    code: frame.code,
    type: rejection ? sideOf(frame.type) : frame.type,
    board: rejection ? frame.board || 'RG' : frame.board,
    price: frame.price,
    qty: frame.qty,
    done: frame.done,
    gtc: frame.gtc,
    expiry: frame.expiry,
    orderType: frame.orderType,
    createdAt: frame.createdAt,
    message: frame.message,
    reqId: frame.reqId,
  };
  if (!rejection && frame.ammendedId !== undefined) order.amendedId = frame.ammendedId;
  // A rejection need not name its order; the request it answers does, and nothing is made up beyond that.
  const request = rejection && unnamed(order) ? sent(frame.id) : undefined;
  return request ? namedBy(order, request) : order;
}

/**
 * Merges one order frame into today's list without changing the given list or its orders. The steps keep
 * the broker's order: find, build, fill gaps, board, status, message, re-fetch triggers, amendment, match,
 * insert.
 */
export function mergeOrderFrame(data: Order[] | undefined, frame: OrderFrame, sent: SentOrders = () => undefined): MergeOutcome {
  const list = data ?? [];
  const rejection = isRejection(frame);
  const index = frame.id !== 0 ? list.findIndex((o) => o.id !== 0 && o.id === frame.id) : -1;
  const isNew = index < 0;
  const order: Order = isNew ? orderFromFrame(frame, sent) : { ...list[index] };
  // Only the broker can tell what an order met without its stock or side is.
  let refetch = isNew && unnamed(order);

  if (!order.id) order.id = frame.id;
  if (order.jatsIdInt === 0n || order.jatsIdInt === undefined) {
    order.jatsId = frame.jatsId;
    order.jatsIdInt = parseJatsId(frame.jatsId);
  }
  if (!order.expiry) order.expiry = frame.expiry;
  if (!order.orderType) order.orderType = frame.orderType;

  if (!rejection) order.board = frame.board;

  const before = order.status;
  if (frame.status) order.status = storedStatus(frame.status);

  if (frame.status === 'BAD') order.message = frame.message;

  if (rejection && frame.status === 'BAD') {
    if (order.amendedId || frame.fromWithdraw || frame.fromAmend || before === 'OPEN') refetch = true;
  }

  let next = list.slice();
  if (frame.action === 'A') {
    if (frame.ammendedId !== undefined) {
      next = next.map((o) => (o.id === frame.ammendedId ? { ...o, status: 'AMENDED' } : o));
    }
    if (frame.status === 'BAD') refetch = true;
  }

  if (frame.action === 'M') {
    // A new order already carries the frame's done count; adding it again would count the fill twice.
    if (frame.status === 'OPEN') {
      if (!isNew) order.done += frame.done;
    } else {
      order.done = frame.qty;
    }
    if (order.done >= order.qty) order.status = 'MATCHED';
  }

  if (data === undefined) return { data, order, isNew, refetch };
  if (isNew) next.unshift(order);
  else {
    // The amended order may be this very one (an "A" frame naming itself); the frame's picture wins.
    next[index] = order;
  }
  return { data: next, order, isNew, refetch };
}
