import type { ApiResult } from '../../session/api/apiRequest';
import type { BatchCancelRequest, Order } from '../orders/types';
import type { WithdrawType } from './orderList';

export interface CancelService {
  cancelOrderBatch(body: BatchCancelRequest): Promise<ApiResult<unknown>>;
  cancelOrderBatchByIds(ids: number[]): Promise<ApiResult<unknown>>;
}

/** One withdrawal request: by the orders' ids for "checks", else by side and price (-1 every price). */
export function sendWithdrawal(
  service: CancelService,
  code: string,
  orders: readonly Order[],
  type: WithdrawType,
  price?: number,
): Promise<ApiResult<unknown>> {
  if (type === 'checks') return service.cancelOrderBatchByIds(orders.map((o) => o.id));
  return service.cancelOrderBatch({ code, price: price ?? -1, type });
}
