/** Status of an order as the store keeps it; the server's "NEW" is always kept as "SUBMITTED". */
export type OrderStatus = 'SUBMITTED' | 'PENDING' | 'OPEN' | 'MATCHED' | 'BAD' | 'AMENDED' | 'WITHDRAWN';

/** Display order of the status filter. */
export const ORDER_STATUSES: readonly OrderStatus[] = [
  'SUBMITTED',
  'PENDING',
  'OPEN',
  'MATCHED',
  'BAD',
  'AMENDED',
  'WITHDRAWN',
];

const IN_PROGRESS = new Set<string>(['SUBMITTED', 'PENDING', 'OPEN']);
const FINAL = new Set<string>(['MATCHED', 'BAD', 'AMENDED', 'WITHDRAWN']);

export const isOrderInProgress = (status: string): boolean => IN_PROGRESS.has(status);
export const isOrderFinal = (status: string): boolean => FINAL.has(status);

/** The server's "NEW" (and a frame's "NULL", read as "NEW") is shown as submitted. */
export function storedStatus(status: string): string {
  return status === 'NEW' || status === 'NULL' ? 'SUBMITTED' : status;
}

export type OrderExpiry = 'fak' | 'fok' | 'day' | 'gtc' | 'session';
export type OrderKind = 'limit' | 'market';

export interface OrderExpiryOption {
  label: string;
  value: OrderExpiry;
  orderType: OrderKind;
}

export const ORDER_EXPIRY_OPTIONS: readonly OrderExpiryOption[] = [
  { label: 'Fill And Kill (FAK)', value: 'fak', orderType: 'market' },
  { label: 'Fill Or Kill (FOK)', value: 'fok', orderType: 'market' },
  { label: '1 Day', value: 'day', orderType: 'limit' },
  { label: 'Good Till Cancel', value: 'gtc', orderType: 'limit' },
  { label: 'Session', value: 'session', orderType: 'limit' },
];

export type OrderSide = 'BUY' | 'SELL';

/** One of today's orders. */
export interface Order {
  id: number;
  jatsId: string;
  /** `jatsId` as a big integer; 0 when it does not read. */
  jatsIdInt: bigint;
  /** An `OrderStatus`; kept as text since the server may send others. */
  status: string;
  /** Empty while unknown (an order met in a rejection that did not name it). */
  code: string;
  /** "BUY" or "SELL"; empty while unknown, as the code. */
  type: string;
  board: string;
  price: number;
  /** Lots ordered. */
  qty: number;
  /** Lots matched. */
  done: number;
  gtc: boolean;
  expiry: string;
  orderType: string;
  createdAt: string;
  message: string;
  reqId: string;
  /** For an amendment: the id of the order it replaced. */
  amendedId?: number;
}

/** The exchange id as a big integer: decimal digits only, else 0. */
export function parseJatsId(text: string | null | undefined): bigint {
  const trimmed = String(text ?? '').trim();
  if (!/^\d+$/.test(trimmed)) return 0n;
  return BigInt(trimmed);
}

/** A new order. */
export interface OrderRequest {
  qty: number;
  gtc: boolean;
  isBuy: boolean;
  price: number;
  useLimit: boolean;
  code: string;
  split: number;
  splitMin: number;
  splitMax: number;
  expire: OrderExpiry | string;
  orderType: OrderKind | string;
  /** Cash-market order; sent by the regular form and its confirmation only. */
  isTn?: boolean;
}

export interface AmendOrderRequest {
  qty: number;
  useLimit: boolean;
  price: number;
}

/** Moves every open order of one side and price to another price. */
export interface BatchAmendRequest {
  toPrice: number;
  fromPrice: number;
  code: string;
  isBuy: boolean;
}

/** Withdraws by side and price: `code` may be "ALL", `price` -1 means every price, `type` "BUY", "SELL" or "ALL". */
export interface BatchCancelRequest {
  code: string;
  price: number;
  type: 'BUY' | 'SELL' | 'ALL' | string;
}

/** Surface that sent a new order, carried in "X-APP-FORM". */
export type OrderFormTag = 'ro' | 'so' | 'fo' | 'fo-hh';

/** One execution of a done order. */
export interface OrderDoneItem {
  time: string;
  qty: number;
  price: number;
}

export interface OrderDone {
  qty: number;
  amount: number;
  fee: number;
  total: number;
  vantrel: number;
  vantrelP: number;
  items: OrderDoneItem[];
}
