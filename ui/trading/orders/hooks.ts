import type { Holder, SettableHolder } from '../../shell/format/holder';
import type { OrderFrame } from '../../stream/parse/tradeFrames';
import { orderStore } from '../stores';
import { settable } from '../../shell/store/settable';
import { computed } from '../shared/hook';
import { followStore, type HookOptions, type StoreState } from '../shared/storeHook';
import { openOrderLevels, type OpenOrderLevels } from './levels';
import type { OrderNotifyListener, OrderStore } from './OrderStore';
import type { Order } from './types';

export interface OrderHookOptions extends HookOptions {
  store?: OrderStore;
}

export interface OrdersView extends StoreState<Order[]> {
  /** Hears every merged order frame; returns its remover. */
  onNotify(callback: OrderNotifyListener): () => void;
}

export function useOrders(options: OrderHookOptions = {}): OrdersView {
  const store = options.store ?? orderStore;
  const callbacks = new Set<OrderNotifyListener>();
  const notify = (frame: OrderFrame, order: Order, isNew: boolean, list: Order[]) => {
    for (const cb of [...callbacks]) cb(frame, order, isNew, list);
  };
  const state = followStore<Order[]>((listener) => store.subscribe(listener, notify), options);
  return {
    ...state,
    onNotify(callback) {
      const mine = (...args: Parameters<OrderNotifyListener>) => callback(...args);
      callbacks.add(mine);
      return () => callbacks.delete(mine);
    },
  };
}

export interface OrdersOfCodeView {
  code: SettableHolder<string>;
  data: Holder<Order[]>;
  loading: Holder<boolean>;
  error: Holder<string>;
  destroy(): void;
}

function withCode(options: OrderHookOptions & { code?: string }) {
  const orders = useOrders(options);
  const code = settable(options.code ?? '');
  return { orders, code };
}

/** Today's orders of one code; an empty list without a code. */
export function useOrdersOfCode(options: OrderHookOptions & { code?: string } = {}): OrdersOfCodeView {
  const { orders, code } = withCode(options);
  const data = computed([orders.data, code], ([list, c]) => (c && list ? list.filter((o) => o.code === c) : []));
  return { code, data, loading: orders.loading, error: orders.error, destroy: orders.destroy };
}

export interface OpenOrderLevelsView {
  code: SettableHolder<string>;
  data: Holder<OpenOrderLevels>;
  destroy(): void;
}

/** The code's orders in progress aggregated per side and price (for the ladder). */
export function useOpenOrderLevels(options: OrderHookOptions & { code?: string } = {}): OpenOrderLevelsView {
  const { orders, code } = withCode(options);
  const data = computed([orders.data, code], ([list, c]) => openOrderLevels(list, c));
  return { code, data, destroy: orders.destroy };
}
