import { formatNumber, formatRupiah } from '../../shell/format/number';
import type { Fees } from '../limit/rules';
import { LOT_SIZE } from '../limit/rules';
import type { OrderFormTag, OrderRequest } from '../orders/types';
import { amendBody, type PostRequest } from './orderEntry';

export interface SplitSpec {
  count: number;
  range?: { min: number; max: number };
}

export interface ConfirmFigures {
  amount: number;
  fee: number;
  total: number;
  /** Sells only. */
  realized?: { result: number; percent: number };
}

/** The money lines of a confirmation. */
export function confirmFigures(s: {
  price: number;
  qty: number;
  isBuy: boolean;
  fees: Fees;
  /** The position's average price (sells); 0 without a position. */
  avgPrice?: number;
}): ConfirmFigures {
  const amount = s.price * s.qty * LOT_SIZE;
  const fee = amount * (s.isBuy ? s.fees.buyFee : s.fees.sellFee);
  const total = s.isBuy ? amount + fee : amount - fee;
  if (s.isBuy) return { amount, fee, total };
  const cost = (s.avgPrice ?? 0) * s.qty * LOT_SIZE;
  const result = total - cost;
  return { amount, fee, total, realized: { result, percent: cost === 0 ? 0 : (result / cost) * 100 } };
}

export interface RealizedView {
  label: string;
  text: string;
  tone: 'up' | 'down' | '';
}

/** "Realized Gain (+5.00%) Rp 1,000"; a result of 0 is a loss, without sign or colour. */
export function realizedView(r: { result: number; percent: number }): RealizedView {
  const sign = r.result > 0 ? '+' : '';
  const percent = r.percent === 0 ? 0 : r.percent;
  return {
    label: 'Realized ' + (r.result > 0 ? 'Gain' : 'Loss'),
    text: `(${sign}${percent.toFixed(2)}%) ${formatRupiah(r.result)}`,
    tone: r.result > 0 ? 'up' : r.result < 0 ? 'down' : '',
  };
}

/** The quantity line: "Split 5 (1 s.d. 3) | 10 Lot", or "10 Lot" without split. */
export function qtyText(qty: number, split?: SplitSpec): string {
  const lots = `${formatNumber(qty)} Lot`;
  if (!split) return lots;
  let head = `Split ${split.count}`;
  if (split.range) head += ` (${split.range.min} s.d. ${split.range.max})`;
  return `${head} | ${lots}`;
}

export function gtcNotice(side: 'Buy' | 'Sell'): string {
  return [
    `DISCLAIMER: Dengan klik "${side}" maka Nasabah setuju dengan ketentuan GTC. Order`,
    'akan tetap aktif sampai MATCHED atau Nasabah membatalkannya (WITHDRAWN) atau setelah 30 hari sejak',
    'order dibuat. Nasabah wajib memastikan kecukupan Dana dan Efek agar Order GTC ini akan tetap aktif.',
  ].join(' ');
}

export const orderTypeLine = (isBuy: boolean, market: boolean): { side: string; rest: string } => ({
  side: isBuy ? 'Buy' : 'Sell',
  rest: ` with ${market ? 'Market' : 'Limit'} Order`,
});

export const confirmButtonText = (isBuy: boolean, amending: boolean): string =>
  (amending ? 'Amend ' : '') + (isBuy ? 'Buy' : 'Sell');

export interface ConfirmProps {
  qty: number;
  price: number;
  orderId?: number;
  /** Lots of the amended order already matched; `qty` is what stays in the market. */
  matched?: number;
  expire: string;
  isTn: boolean;
  code: string;
  useLimit: boolean;
  market: boolean;
  isBuy: boolean;
  gtc: boolean;
  split?: SplitSpec;
  form: OrderFormTag;
}

/** What the confirmation posts, at the price it shows (the live best price for a market order). */
export function confirmRequest(p: ConfirmProps): PostRequest {
  if (p.orderId !== undefined) {
    return { kind: 'amend', id: p.orderId, body: amendBody(p.qty, p.matched, p.price, p.useLimit) };
  }
  const body: OrderRequest = {
    qty: p.qty,
    gtc: p.gtc,
    isBuy: p.isBuy,
    price: p.price,
    useLimit: p.useLimit,
    code: p.code,
    split: p.split?.count ?? 0,
    splitMin: p.split?.range?.min ?? 0,
    splitMax: p.split?.range?.max ?? 0,
    expire: p.expire,
    orderType: p.market ? 'market' : 'limit',
    isTn: p.isTn,
  };
  return { kind: 'new', body, form: p.form };
}

export const DONT_SHOW_NOTE = { before: 'You can re-enable this message in the ', bold: 'Settings > Trading', after: '.' };
