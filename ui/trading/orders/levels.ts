import { isOrderInProgress, type Order } from './types';

export interface OrderLevel {
  count: number;
  /** Lots still open. */
  qty: number;
}

export interface OrderSideLevels extends OrderLevel {
  /** By price. */
  items: Record<number, OrderLevel>;
}

export interface OpenOrderLevels {
  buy: OrderSideLevels;
  sell: OrderSideLevels;
}

const emptySide = (): OrderSideLevels => ({ count: 0, qty: 0, items: {} });

/** The code's orders still in progress, per side and price, counting the lots not yet matched. */
export function openOrderLevels(orders: readonly Order[] | undefined, code: string): OpenOrderLevels {
  const levels: OpenOrderLevels = { buy: emptySide(), sell: emptySide() };
  if (!code || !orders) return levels;
  for (const o of orders) {
    if (o.code !== code || !isOrderInProgress(o.status)) continue;
    const side = o.type === 'SELL' ? levels.sell : o.type === 'BUY' ? levels.buy : null;
    if (!side) continue;
    const remaining = o.qty - o.done;
    side.count += 1;
    side.qty += remaining;
    const level = (side.items[o.price] ??= { count: 0, qty: 0 });
    level.count += 1;
    level.qty += remaining;
  }
  return levels;
}
