import type { ApiResult } from '../../session/api/apiRequest';
import { apiRequest, REQUEST_FAILED } from '../../session/api/apiRequest';
import { restPath } from '../../stream/live/services';
import { parseJatsId } from '../../trading/orders/types';

export type QueueSide = 'buy' | 'sell';

/** One order in the exchange queue of a side and price. */
export interface OrderQueueEntry {
  /** 1 for the head of the queue. */
  idx: number;
  time: string;
  /** The exchange's order id, as text: it is beyond what a JavaScript number holds exactly. */
  seq: string;
  price: number;
  isBuy: boolean;
  /** Lots still waiting. */
  open: number;
  /** Lots ordered. */
  total: number;
  lotAhead: number;
  /** `seq` as a big integer; 0 when it does not read. */
  seqInt: bigint;
}

export interface OrderQueuePosition {
  idx: number;
  totalIdx: number;
  lotAhead: number;
}

export const ORDER_QUEUE_PAGE = 50;

const refused = <T,>(): Promise<ApiResult<T>> =>
  Promise.resolve({ success: false, code: 400, message: REQUEST_FAILED, canceled: false });

/** The exchange queue: one side and price of a stock, page by page after a cursor id, and one order's place. */
export const orderQueueService = {
  async getOrderQueue(
    code: string,
    cursor: string,
    query: { type: QueueSide; price: number },
  ): Promise<ApiResult<OrderQueueEntry[]>> {
    const url = restPath`/catalog/order-queue/${code}`;
    if (url === null) return refused();
    const answer = await apiRequest<OrderQueueEntry[]>({
      url,
      queries: { type: query.type, price: String(query.price), cursor: String(cursor) },
    });
    if (answer.success && Array.isArray(answer.data)) {
      // A row that is not an object is no place in the queue: it is left out rather than failing the page.
      answer.data = answer.data
        .filter((e): e is OrderQueueEntry => typeof e === 'object' && e !== null)
        .map((e) => ({ ...e, seq: String(e.seq ?? ''), seqInt: parseJatsId(String(e.seq ?? '')) }));
    }
    return answer;
  },

  getOrderQueueDetail(
    code: string,
    id: string,
    isBuy: boolean,
    price: number,
    abortSignal?: AbortSignal,
  ): Promise<ApiResult<OrderQueuePosition>> {
    const url = restPath`/catalog/order-queue/${code}/${id}`;
    if (url === null) return refused();
    return apiRequest({ url, queries: { type: isBuy ? 'buy' : 'sell', price: String(price) }, abortSignal });
  },
};

export type OrderQueueService = typeof orderQueueService;
