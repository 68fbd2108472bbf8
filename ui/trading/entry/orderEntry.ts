import type { ApiResult } from '../../session/api/apiRequest';
import { moneyFailureText, outcomeUnknown } from '../../session/api/failureText';
import { followOrderAnswer } from '../orders/tradeLink';
import type { OrderBook } from '../../stream/parse/orderBook';
import {
  buyLimit,
  checkRegularOrder,
  finalPrice,
  maxSellLots,
  withAmendedBuy,
  type LimitChoice,
  type RegularOrderCheck,
} from '../limit/rules';
import {
  ORDER_EXPIRY_OPTIONS,
  type AmendOrderRequest,
  type Order,
  type OrderExpiry,
  type OrderFormTag,
  type OrderKind,
  type OrderRequest,
} from '../orders/types';

/** "X-APP-FORM" of every surface that sends new orders. */
export const ENTRY_FORM_TAGS = {
  regular: 'ro',
  speed: 'so',
  fast: 'fo',
  fastCumulative: 'fo-hh',
} as const satisfies Record<string, OrderFormTag>;

export type Side = 'BUY' | 'SELL';
export const CASH_MARKET_BOARD = 'TN';
export { MAX_SPLIT } from '../limit/rules';
export const VALUE_INPUT_KEY = 'value_input';

export const initialSide = (order: Order | undefined, initType: Side | undefined): Side =>
  order?.type === 'BUY' || order?.type === 'SELL' ? order.type : (initType ?? 'BUY');

export function initialExpiry(order: Order | undefined, isTn: boolean): OrderExpiry {
  if (order?.expiry) return order.expiry as OrderExpiry;
  return isTn ? 'session' : 'day';
}

export const expiriesFor = (orderType: OrderKind) => ORDER_EXPIRY_OPTIONS.filter((o) => o.orderType === orderType);

/** A new order's expiry after its type changed: the first of the type, "session" on the cash market. */
export function expiryForType(orderType: OrderKind, isTn: boolean): OrderExpiry {
  if (isTn) return 'session';
  return expiriesFor(orderType)[0]?.value ?? 'day';
}

export const expiryLabel = (value: string | undefined): string =>
  ORDER_EXPIRY_OPTIONS.find((o) => o.value === value)?.label ?? '-';

export interface BestPrices {
  bestBid?: number;
  bestOffer?: number;
}

export const bestPricesOf = (book: OrderBook | undefined): BestPrices => ({
  bestBid: book?.bids[0]?.price,
  bestOffer: book?.offers[0]?.price,
});

/** The price a form starts from: the host's price, the amended order's, the best opposite one, else the current one. */
export function startingPrice(s: {
  initPrice?: number;
  order?: Order;
  isBuy: boolean;
  firstBest: BestPrices;
  current?: number;
}): number | undefined {
  if (s.initPrice) return s.initPrice;
  if (s.order) return s.order.price;
  const best = s.isBuy ? s.firstBest.bestOffer : s.firstBest.bestBid;
  return best || s.current || undefined;
}

const NOT_TYPED_IN = new Set(['button', 'checkbox', 'radio', 'range', 'submit', 'reset', 'file', 'color', 'image']);

/** Whether the focus is in a field the user types in, other than the one inside `own`. */
export function typingElsewhere(active: Element | null, own: Element | undefined): boolean {
  if (!active || (own && own.contains(active))) return false;
  if (active instanceof HTMLInputElement) return !NOT_TYPED_IN.has(active.type);
  return active instanceof HTMLTextAreaElement || active instanceof HTMLSelectElement || (active as HTMLElement).isContentEditable === true;
}

/** The live best opposite price that a market order goes at; else the current price. */
export function marketPrice(book: OrderBook | undefined, isBuy: boolean, current: number | undefined): number {
  const best = isBuy ? book?.offers[0]?.price : book?.bids[0]?.price;
  return best || current || 0;
}

/** Lots of an order still in the market: what an amendment of it replaces, frees and holds. */
export const amendingLots = (order: Pick<Order, 'qty' | 'done'>): number => Math.max(0, order.qty - (order.done || 0));

/** An amendment for the lots that are to stay in the market; the broker counts its quantity with those matched. */
export const amendBody = (lots: number, matched: number | undefined, price: number, useLimit: boolean): AmendOrderRequest => ({
  qty: lots + (matched || 0),
  useLimit,
  price,
});

export interface EntryState {
  side: Side;
  orderType: OrderKind;
  price: number | null | undefined;
  lots: number | null | undefined;
  useLimit: boolean;
  expiry: OrderExpiry;
  split: number;
  isTn: boolean;
}

export interface EntrySources {
  tradable: number;
  cash: number;
  rdnCash: number;
  buyFee: number;
  /** Shares of the stock that may be sold now. */
  available: number;
  book: OrderBook | undefined;
  current?: number;
  marketStatus?: number;
  amending?: Order;
}

export interface EntryFigures {
  finalPrice: number;
  limit: number;
  maxSellLots: number;
  check: RegularOrderCheck;
}

/** The limit, maximum lots and checks of the form's current state. */
export function entryFigures(state: EntryState, src: EntrySources): EntryFigures {
  const isBuy = state.side === 'BUY';
  const best = bestPricesOf(src.book);
  const price = finalPrice({ orderType: state.orderType, isBuy, price: state.price ?? 0, ...best, current: src.current });
  const choice: LimitChoice = state.useLimit ? 'limit' : 'cash';
  const amending = src.amending ? { qty: amendingLots(src.amending), price: src.amending.price } : undefined;
  const amendedBuy = src.amending?.type === 'BUY' ? amending : undefined;
  const amendedSell = src.amending?.type === 'SELL' ? (amending?.qty ?? 0) : 0;
  const limit = withAmendedBuy(
    buyLimit('regular', src, { cashMarket: state.isTn, choice }),
    amendedBuy,
    src.buyFee,
  );
  const maxSell = maxSellLots(src.available, amendedSell);
  const check = checkRegularOrder({
    isBuy,
    lots: state.lots,
    orderType: state.orderType,
    price: state.price,
    finalPrice: price,
    buyFee: src.buyFee,
    limit,
    cash: src.cash,
    maxSellLots: maxSell,
    choice,
    cashMarket: state.isTn,
    marketStatus: src.marketStatus,
    amending,
    split: state.split,
  });
  return { finalPrice: price, limit, maxSellLots: maxSell, check };
}

export type SendDecision = 'none' | 'confirm' | 'post';

/** What pressing send does: nothing while a confirmation is open or something is missing. */
export function sendDecision(s: {
  confirmOpen: boolean;
  hasCompany: boolean;
  price: number | null | undefined;
  lots: number | null | undefined;
  orderConfirm: boolean;
}): SendDecision {
  if (s.confirmOpen || !s.hasCompany || !s.price || !s.lots) return 'none';
  return s.orderConfirm ? 'confirm' : 'post';
}

/** The new order as the form posts it; a market order goes at the best opposite price. */
export function newOrderRequest(state: EntryState, code: string, bestPrice: number): OrderRequest {
  return {
    qty: state.lots ?? 0,
    gtc: state.expiry === 'gtc',
    isBuy: state.side === 'BUY',
    price: state.orderType === 'market' ? bestPrice : (state.price ?? 0),
    useLimit: state.useLimit,
    code,
    split: state.split,
    orderType: state.orderType,
    expire: state.expiry,
    splitMin: 0,
    splitMax: 0,
    isTn: state.isTn,
  };
}

export interface OrderPoster {
  createOrder(body: OrderRequest, form: OrderFormTag, abortSignal?: AbortSignal): Promise<ApiResult>;
  updateOrder(id: number, body: AmendOrderRequest, abortSignal?: AbortSignal): Promise<ApiResult>;
}

export type PostRequest =
  | { kind: 'new'; body: OrderRequest; form: OrderFormTag }
  | { kind: 'amend'; id: number; body: AmendOrderRequest };

/** How a posted order ended: taken, refused, or with its answer lost (the broker may hold it). */
export type PostOutcome = 'sent' | 'refused' | 'unknown';

/**
 * Posts a new order or an amendment. A refusal shows the server's text in an error toast at the top, an answer
 * that was lost says the outcome is unknown; success shows nothing. `follow` hears every answer (the orders are
 * read again where no frame will tell).
 */
export async function postOrder(
  service: OrderPoster,
  request: PostRequest,
  showError: (message: string) => void,
  follow: (answer: ApiResult) => void = followOrderAnswer,
  abortSignal?: AbortSignal,
): Promise<PostOutcome> {
  let answer: ApiResult;
  try {
    answer =
      request.kind === 'new'
        ? await service.createOrder(request.body, request.form, abortSignal)
        : await service.updateOrder(request.id, request.body, abortSignal);
  } catch {
    // Whether it left the page is not known.
    answer = { success: false, code: 501, message: 'REQUEST_FAILED', lost: true };
  }
  follow(answer);
  if (answer.success) return 'sent';
  showError(moneyFailureText(answer));
  return outcomeUnknown(answer) ? 'unknown' : 'refused';
}
