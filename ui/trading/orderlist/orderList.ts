import { LOT_SIZE, type Fees } from '../limit/rules';
import { isOrderInProgress, isOrderFinal, type Order } from '../orders/types';

/** How a withdrawal names its orders: the ticked ones by id, or every open order of a side. */
export type WithdrawType = 'BUY' | 'SELL' | 'ALL' | 'checks';

export const SEARCH_DEBOUNCE_MS = 500;
export const ORDER_ROW_PX = 26;

export const remainingLots = (o: Order): number => Math.max(0, (o.qty ?? 0) - (o.done ?? 0));
export const isBuyOrder = (o: Order): boolean => String(o.type).toUpperCase() === 'BUY';
export const isMarketOrder = (o: Order): boolean => String(o.orderType).toUpperCase() === 'MARKET';

const finite = (n: unknown): number => (typeof n === 'number' && Number.isFinite(n) ? n : 0);

/** What the orders in progress still hold per side, with the fee each side pays or gives up. */
export function openTotals(orders: readonly Order[], fees: Fees): { buy: number; sell: number } {
  let buy = 0;
  let sell = 0;
  for (const o of orders) {
    if (!isOrderInProgress(o.status)) continue;
    const value = remainingLots(o) * LOT_SIZE * finite(o.price);
    if (isBuyOrder(o)) buy += value * (1 + fees.buyFee);
    else sell += value * (1 - fees.sellFee);
  }
  return { buy, sell };
}

/**
 * The rows a search and status filter leave. A search shorter than 2 characters does not filter; the code
 * is compared in capitals.
 */
export function filterOrders(orders: readonly Order[], search: string, status: string): Order[] {
  const text = search.trim().toUpperCase();
  const bySearch = text.length >= 2;
  if (!bySearch && !status) return [...orders];
  return orders.filter((o) => (!status || o.status === status) && (!bySearch || String(o.code).toUpperCase().includes(text)));
}

export type TickMap = Record<number, boolean>;

/** Ticks of orders no longer in progress (or gone from the list) are dropped. */
export function pruneTicks(ticks: TickMap, orders: readonly Order[]): TickMap {
  const open = new Set(orders.filter((o) => isOrderInProgress(o.status)).map((o) => o.id));
  const next: TickMap = {};
  let changed = false;
  for (const [id, on] of Object.entries(ticks)) {
    if (on && open.has(Number(id))) next[Number(id)] = true;
    else changed = true;
  }
  return changed ? next : ticks;
}

export const tickedCount = (ticks: TickMap): number => Object.values(ticks).filter(Boolean).length;

/** The orders a withdrawal of this type covers: the ticked ones of the list, else the side's orders in progress. */
export function withdrawTargets(orders: readonly Order[], type: WithdrawType, ticks: TickMap): Order[] {
  if (type === 'checks') return orders.filter((o) => ticks[o.id]);
  return orders.filter((o) => isOrderInProgress(o.status) && (type === 'ALL' || (type === 'BUY') === isBuyOrder(o)));
}

/** The first ticked order in the list's order: what "Amend" takes. */
export const firstTicked = (orders: readonly Order[], ticks: TickMap): Order | undefined => orders.find((o) => ticks[o.id]);

export interface FooterState {
  ticked: number;
  wdBuyDisabled: boolean;
  wdSellDisabled: boolean;
  wdAllDisabled: boolean;
  amendDisabled: boolean;
  wdCheckedDisabled: boolean;
  wdCheckedText: string;
}

export function footerState(totals: { buy: number; sell: number }, ticks: TickMap): FooterState {
  const ticked = tickedCount(ticks);
  const none = totals.buy === 0 && totals.sell === 0;
  return {
    ticked,
    wdBuyDisabled: totals.buy === 0,
    wdSellDisabled: totals.sell === 0,
    wdAllDisabled: none,
    amendDisabled: ticked > 1,
    wdCheckedDisabled: none,
    wdCheckedText: `Wd ${ticked} orders`,
  };
}

/** Text colour of a status in the list. */
export function statusClass(status: string): string {
  switch (status) {
    case 'MATCHED':
      return 'text-success';
    case 'BAD':
      return 'text-error';
    case 'AMENDED':
      return 'text-warning';
    case 'WITHDRAWN':
      return 'opacity-60';
    case 'OPEN':
      return 'text-primary';
    default:
      return '';
  }
}

/** Amend and cancel are offered only while the order can still change. */
export const rowCanChange = (o: Order): boolean => !isOrderFinal(o.status);

/** "BBCA" or "BBCA.TN": the board is shown unless it is the regular one. */
export const codeWithBoard = (o: Order): string => (o.board && o.board !== 'RG' ? `${o.code}.${o.board}` : o.code);

/** Remaining lots and amount of the orders a withdrawal covers. */
export function withdrawTotals(orders: readonly Order[]): { lots: number; amount: number } {
  let lots = 0;
  let amount = 0;
  for (const o of orders) {
    const left = remainingLots(o);
    lots += left;
    amount += left * finite(o.price) * LOT_SIZE;
  }
  return { lots, amount };
}
