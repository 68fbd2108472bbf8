import type { ApiResult } from '../../session/api/apiRequest';
import { moneyFailureText } from '../../session/api/failureText';
import { followOrderAnswer } from '../orders/tradeLink';
import { formatNumber } from '../../shell/format/number';
import { ENTRY_FORM_TAGS } from '../entry/orderEntry';
import { checkFastOrder } from '../limit/rules';
import { batchShortfall } from '../orders/batchResult';
import { isOrderFinal, type BatchAmendRequest, type Order, type OrderFormTag, type OrderRequest } from '../orders/types';

export type FastSide = 'BUY' | 'SELL';
export type Flags = Record<number, boolean>;

export interface FastOrderService {
  createOrder(body: OrderRequest, form: OrderFormTag): Promise<ApiResult<unknown>>;
  updateOrderBatch(body: BatchAmendRequest): Promise<ApiResult<unknown>>;
}

export interface FastOrderDeps {
  service: FastOrderService;
  warn(message: string): void;
  /** A refusal of a new order (shown at the top). */
  orderFailed(message: string): void;
  /** A refusal of an amendment (shown at the default place). */
  amendFailed(message: string): void;
  /** An amendment the server took for only some of the orders. */
  amendPartial(message: string): void;
  setBusy(side: FastSide, rowPrice: number, on: boolean): void;
  /** Back to idle once the request ended. */
  disarm(side: FastSide, rowPrice: number): void;
  /** Hears every answer (default: the orders are read again where no frame will tell). */
  follow?(answer: ApiResult<unknown>): void;
}

export interface FastOrderState {
  code: string | undefined;
  lots: number;
  split: number;
  tradable: number;
  buyFee: number;
}

/**
 * One fast order from a ladder cell: the cumulative lots when given, else the panel's lots, at the row's price
 * (a theoretical row's negative price sent as its absolute value). Resolves whether it was sent and taken.
 */
export async function sendFastOrder(
  state: FastOrderState,
  side: FastSide,
  rowPrice: number,
  cumulativeLots: number | undefined,
  deps: FastOrderDeps,
): Promise<boolean> {
  if (!state.code) return false;
  const qty = cumulativeLots ?? state.lots;
  const price = Math.abs(rowPrice);
  const isBuy = side === 'BUY';
  const warning = checkFastOrder({ isBuy, lots: qty, price, split: state.split, tradable: state.tradable, buyFee: state.buyFee });
  if (warning) {
    deps.warn(warning);
    return false;
  }
  deps.setBusy(side, rowPrice, true);
  let answer: ApiResult<unknown>;
  try {
    answer = await deps.service.createOrder(
      {
        qty,
        gtc: false,
        isBuy,
        split: state.split,
        useLimit: true,
        price,
        code: state.code,
        orderType: 'limit',
        splitMin: 0,
        splitMax: 0,
        expire: 'day',
      },
      cumulativeLots !== undefined ? ENTRY_FORM_TAGS.fastCumulative : ENTRY_FORM_TAGS.fast,
    );
  } catch {
    answer = { success: false, code: 501, message: 'REQUEST_FAILED', lost: true } as ApiResult<unknown>;
  }
  deps.setBusy(side, rowPrice, false);
  deps.disarm(side, rowPrice);
  (deps.follow ?? followOrderAnswer)(answer);
  if (!answer.success) deps.orderFailed(moneyFailureText(answer));
  return answer.success;
}

/** Moves every open order of one side from one price to another; `asked` is how many are open there. */
export async function amendFastOrders(
  code: string | undefined,
  side: FastSide,
  from: number,
  to: number,
  deps: FastOrderDeps,
  asked = 0,
): Promise<boolean> {
  if (!code) return false;
  deps.setBusy(side, from, true);
  deps.setBusy(side, to, true);
  let answer: ApiResult<unknown>;
  try {
    answer = await deps.service.updateOrderBatch({ toPrice: to, fromPrice: from, code, isBuy: side === 'BUY' });
  } catch {
    answer = { success: false, code: 501, message: 'REQUEST_FAILED', lost: true } as ApiResult<unknown>;
  }
  deps.setBusy(side, from, false);
  deps.setBusy(side, to, false);
  (deps.follow ?? followOrderAnswer)(answer);
  if (!answer.success) deps.amendFailed(moneyFailureText(answer));
  const partial = batchShortfall(answer, 'amended', asked);
  if (partial) deps.amendPartial(partial);
  return answer.success;
}

/** Today's orders of the stock still open: of the side unless "ALL", at the price when one is given. */
export function ordersToWithdraw(orders: readonly Order[] | undefined, type: FastSide | 'ALL', price?: number): Order[] {
  return (orders ?? []).filter(
    (o) => !isOrderFinal(o.status) && (type === 'ALL' || o.type === type) && (price === undefined || o.price === price),
  );
}

/** Profit or loss of the position at the live price. */
export function positionResult(
  position: { total: number; avgPrice: number } | undefined,
  current: number | undefined,
): { text: string; tone: 'up' | 'down' | '' } {
  if (!position || !current) return { text: '-', tone: '' };
  const market = current * position.total;
  const invested = position.avgPrice * position.total;
  const result = market - invested;
  const percent = invested ? (Math.abs(result) / invested) * 100 : 0;
  return {
    text: `${result > 0 ? '+' : ''}${formatNumber(result)} (${percent.toFixed(2)}%)`,
    tone: result > 0 ? 'up' : result < 0 ? 'down' : '',
  };
}
