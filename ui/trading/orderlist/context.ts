import type { Order } from '../orders/types';

export const ORDER_LIST_CONTEXT = Symbol('order-list');

/** What the list's rows share with it: the tick map and the row actions. */
export interface OrderListContext {
  isTicked(id: number): boolean;
  setTick(id: number, on: boolean): void;
  onAmend: (order: Order) => void;
  onCancel: (order: Order) => void;
}
