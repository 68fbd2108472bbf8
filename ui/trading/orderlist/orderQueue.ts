import { apiRequest, type ApiResult } from '../../session/api/apiRequest';

/** Where one order stands in its price level's queue at the exchange. */
export interface OrderQueuePlace {
  idx: number;
  totalIdx: number;
  lotAhead: number;
}

/** The queue place of one order, by its exchange id, side and price (session token). */
export function getOrderQueueDetail(
  code: string,
  jatsId: string,
  isBuy: boolean,
  price: number,
  abortSignal?: AbortSignal,
): Promise<ApiResult<OrderQueuePlace>> {
  return apiRequest<OrderQueuePlace>({
    url: `/catalog/order-queue/${encodeURIComponent(code)}/${encodeURIComponent(jatsId)}`,
    queries: { type: isBuy ? 'buy' : 'sell', price: String(price) },
    abortSignal,
  });
}
