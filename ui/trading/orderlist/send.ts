import type { ApiResult } from '../../session/api/apiRequest';
import type { BatchCancelRequest, Order } from '../orders/types';
import type { WithdrawType } from './orderList';

export interface CancelService {
  cancelOrderBatch(body: BatchCancelRequest, abortSignal?: AbortSignal): Promise<ApiResult<unknown>>;
  cancelOrderBatchByIds(ids: number[], abortSignal?: AbortSignal): Promise<ApiResult<unknown>>;
}

/**
 * One withdrawal request: by the orders' ids for "checks" or when the orders were `named` to the user (a
 * confirmation listed them: an order placed meanwhile elsewhere is not withdrawn unseen), else by side and
 * price (-1 every price).
 */
export function sendWithdrawal(
  service: CancelService,
  code: string,
  orders: readonly Order[],
  type: WithdrawType,
  price?: number,
  named = false,
  abortSignal?: AbortSignal,
): Promise<ApiResult<unknown>> {
  if (type === 'checks' || named) return service.cancelOrderBatchByIds(orders.map((o) => o.id), abortSignal);
  return service.cancelOrderBatch({ code, price: price ?? -1, type }, abortSignal);
}
