import type { Holder } from '../../shell/format/holder';
import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import { tradeBookChartStore, tradeBookPriceStore, tradeBookTimeStore } from './stores';
import type { TradeBookCallback } from './TradeBookPoller';
import type { TradeBookPrice, TradeBookTime } from './types';

export interface TradeBookSource<T> {
  subscribe(code: string, callback: TradeBookCallback<T>): () => void;
}

export interface TradeBookView<T> {
  data: Holder<T | undefined>;
  loading: Holder<boolean>;
  message: Holder<string>;
  code: Holder<string>;
  setCode(code: string): void;
  destroy(): void;
}

function useTradeBook<T>(initialCode: string, store: TradeBookSource<T>): TradeBookView<T> {
  const data = settable<T | undefined>(undefined);
  const loading = settable(false);
  const message = settable('');
  const code = settable(initialCode);
  let remove: (() => void) | undefined;

  const follow = (next: string) => {
    if (!next) return;
    remove = store.subscribe(next, (isLoading, text, record) => {
      loading.set(isLoading);
      if (record !== undefined) data.set(record);
      message.set(text ?? '');
    });
  };

  const drop = () => {
    remove?.();
    remove = undefined;
  };

  const setCode = (next: string) => {
    if (next === code.value) return;
    drop();
    data.set(undefined);
    code.set(next);
    follow(next);
  };

  follow(initialCode);
  onOwnerDestroy(drop);
  return {
    data: readonlyHolder(data),
    loading: readonlyHolder(loading),
    message: readonlyHolder(message),
    code: readonlyHolder(code),
    setCode,
    destroy: drop,
  };
}

export function useTradeBookTime(initialCode: string, store: TradeBookSource<TradeBookTime> = tradeBookTimeStore) {
  return useTradeBook(initialCode, store);
}

export function useTradeBookChart(initialCode: string, store: TradeBookSource<TradeBookTime> = tradeBookChartStore) {
  return useTradeBook(initialCode, store);
}

export function useTradeBookPrice(initialCode: string, store: TradeBookSource<TradeBookPrice> = tradeBookPriceStore) {
  return useTradeBook(initialCode, store);
}
