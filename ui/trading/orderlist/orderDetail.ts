import { formatNumber, formatRupiah } from '../../shell/format/number';
import { LOT_SIZE, type Fees } from '../limit/rules';
import { isOrderInProgress, type Order, type OrderDone } from '../orders/types';
import { isBuyOrder, isMarketOrder } from './orderList';

export const DONE_RELOAD_DEBOUNCE_MS = 300;
export const QUEUE_RELOAD_SHOWN_AFTER_MS = 2000;

export interface OrderFigureTexts {
  qty: string;
  price: string;
  amount: string;
  fee: string;
  total: string;
}

const finite = (n: unknown): n is number => typeof n === 'number' && Number.isFinite(n);

/**
 * The money lines of an order: amount = lots x price x 100, the side's fee, and the net total. A zero-fee
 * account still shows its figures (fee 0); only a missing order or a fee not known shows "-", and a market
 * order has no price to reckon with.
 */
export function orderFigures(order: Order | undefined, fees: Fees | undefined): OrderFigureTexts {
  const none = { price: '-', amount: '-', fee: '-', total: '-' };
  if (!order) return { qty: '-', ...none };
  const qty = `${formatNumber(order.qty)} Lot`;
  const buy = isBuyOrder(order);
  const rate = fees ? (buy ? fees.buyFee : fees.sellFee) : undefined;
  if (isMarketOrder(order) || !finite(rate) || !finite(order.price) || !finite(order.qty)) return { qty, ...none };
  const amount = order.qty * order.price * LOT_SIZE;
  const fee = amount * rate;
  const total = buy ? amount + fee : amount - fee;
  return {
    qty,
    price: formatNumber(order.price),
    amount: formatRupiah(amount),
    fee: formatRupiah(fee),
    total: formatRupiah(total),
  };
}

/** "IDX 2600..." | the broker's id, each "-" when missing. */
export function orderIdLine(order: Order): string {
  return `IDX ${order.jatsId || '-'} | ${order.id ?? '-'}`;
}

/** Badge colour of the status in the detail. */
export function detailStatusClass(status: string): string {
  switch (status) {
    case 'BAD':
      return 'dai-badge-error';
    case 'MATCHED':
      return 'dai-badge-success';
    case 'WITHDRAWN':
      return 'dai-badge-warning';
    default:
      return 'dai-badge-info';
  }
}

/** The queue is asked for only while the exchange holds the order. */
export const showsQueue = (order: Order | undefined): boolean => !!order && isOrderInProgress(order.status) && !!order.jatsId;

/** "Realized Gain (+1.25%) +Rp 12,500" of a sell; nothing for a buy. */
export function realizedLine(done: OrderDone | undefined, order: Order | undefined): { text: string; tone: string } | undefined {
  if (!done || !order || isBuyOrder(order)) return undefined;
  const v = finite(done.vantrel) ? done.vantrel : 0;
  const p = finite(done.vantrelP) ? done.vantrelP : 0;
  const label = `Realized ${v > 0 ? 'Gain' : 'Loss'}`;
  const percent = `(${p > 0 ? '+' : ''}${formatNumber(p, 2, 2)}%)`;
  const money = `${v > 0 ? '+' : v < 0 ? '-' : ''}${formatRupiah(Math.abs(v))}`;
  return { text: `${label} ${percent} ${money}`, tone: v > 0 ? 'text-success' : v < 0 ? 'text-error' : '' };
}

/** An execution's time up to its first "." (the server sends milliseconds). */
export const executionTime = (time: unknown): string => String(time ?? '').split('.')[0] ?? '';

export const executionAmount = (item: { qty: number; price: number }): number =>
  (finite(item.qty) ? item.qty : 0) * (finite(item.price) ? item.price : 0) * LOT_SIZE;
