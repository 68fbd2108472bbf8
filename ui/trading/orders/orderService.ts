import { apiDownload, apiRequest, type ApiDownloadFailure, type ApiResult } from '../../session/api/apiRequest';
import { tellEach } from '../../shell/store/settable';
import { currentTradingToken, noTradeSession, type TradingToken } from '../shared/tradingAuth';
import {
  parseJatsId,
  type AmendOrderRequest,
  type BatchAmendRequest,
  type BatchCancelRequest,
  type Order,
  type OrderDone,
  type OrderFormTag,
  type OrderRequest,
} from './types';

/** Told of every new-order request the broker took, with the ids its answer gave. */
export type PlacedListener = (ids: number[], body: OrderRequest) => void;

/** The ids in a new-order answer (`{ids: [...]}`); none when it has no readable list. */
export function placedIds(data: unknown): number[] {
  const ids = (data as { ids?: unknown } | null | undefined)?.ids;
  return Array.isArray(ids) ? ids.filter((id): id is number => Number.isSafeInteger(id) && id !== 0) : [];
}

/** The trading account's order calls; every one carries the trading token. */
export function createOrderService(token: TradingToken = currentTradingToken) {
  const placed = new Set<PlacedListener>();

  async function call<T>(options: Parameters<typeof apiRequest>[0]): Promise<ApiResult<T>> {
    const auth = token();
    if (!auth) return noTradeSession<T>();
    return apiRequest<T>({ ...options, auth });
  }

  return {
    async getOrders(): Promise<ApiResult<Order[]>> {
      const answer = await call<Order[]>({ url: '/portfolio/order' });
      if (Array.isArray(answer.data)) {
        answer.data = answer.data.map((o) => ({ ...o, jatsIdInt: parseJatsId(o.jatsId) }));
      }
      return answer;
    },

    getOrderDone(abortSignal: AbortSignal | undefined, id?: number | string, code?: string, type?: string) {
      return call<OrderDone>({
        url: '/portfolio/order/done',
        abortSignal,
        queries: { id: id === undefined || id === null ? '' : String(id), code, type },
      });
    },

    async exportOrderDone(): Promise<void | ApiDownloadFailure> {
      const auth = token();
      if (!auth) return noTradeSession();
      return apiDownload({ url: '/portfolio/order/done/export', method: 'post', auth });
    },

    async createOrder(body: OrderRequest, form: OrderFormTag, abortSignal?: AbortSignal): Promise<ApiResult> {
      const answer = await call({ url: '/portfolio/order', method: 'post', payload: body, appHeaders: { 'X-APP-FORM': form }, abortSignal });
      const ids = answer.success ? placedIds(answer.data) : [];
      if (ids.length) tellEach([...placed], (listener) => listener(ids, body));
      return answer;
    },

    /** Adds a listener for orders placed through this service; returns its remover. */
    onPlaced(listener: PlacedListener): () => void {
      placed.add(listener);
      return () => placed.delete(listener);
    },

    updateOrder(id: number, body: AmendOrderRequest, abortSignal?: AbortSignal) {
      return call({ url: `/portfolio/order/${encodeURIComponent(String(id))}`, method: 'put', payload: body, abortSignal });
    },

    updateOrderBatch(body: BatchAmendRequest) {
      return call({ url: '/portfolio/order/batch', method: 'put', payload: body });
    },

    cancelOrderBatch(body: BatchCancelRequest, abortSignal?: AbortSignal) {
      return call({ url: '/portfolio/order/batch/cancel', method: 'put', payload: body, abortSignal });
    },

    cancelOrderBatchByIds(ids: number[], abortSignal?: AbortSignal) {
      return call({ url: '/portfolio/order/batch/cancel-ids', method: 'put', payload: ids, abortSignal });
    },
  };
}

export type OrderService = ReturnType<typeof createOrderService>;
export const orderService: OrderService = createOrderService();
