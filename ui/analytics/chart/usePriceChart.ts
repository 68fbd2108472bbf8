import { onOwnerDestroy, type Holder } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import type { PricePoint } from './PriceChartService';
import type { PriceChartCallback, PriceChartStore } from './PriceChartStore';
import { priceChartStore } from './stores';

export interface PriceChartView {
  data: Holder<PricePoint[] | undefined>;
  loading: Holder<boolean>;
  message: Holder<string>;
  code: Holder<string>;
  setCode(code: string): void;
  destroy(): void;
}

/** The intraday series of one code for one view; the held series stays on screen during a re-fetch. */
export function usePriceChart(initialCode: string, store: Pick<PriceChartStore, 'subscribe'> = priceChartStore): PriceChartView {
  const data = settable<PricePoint[] | undefined>(undefined);
  const loading = settable(false);
  const message = settable('');
  const code = settable(initialCode);
  let remove: (() => void) | undefined;
  let alive = true;

  const follow = (forCode: string) => {
    if (!forCode) return;
    const callback: PriceChartCallback = (series, isLoading, text) => {
      if (!alive || forCode !== code.value) return;
      loading.set(isLoading);
      if (series) data.set(series);
      message.set(text ?? '');
    };
    remove = store.subscribe(forCode, callback);
  };

  const setCode = (next: string) => {
    if (!alive || next === code.value) return;
    remove?.();
    remove = undefined;
    data.set(undefined);
    code.set(next);
    follow(next);
  };

  const destroy = () => {
    alive = false;
    remove?.();
    remove = undefined;
  };

  follow(initialCode);
  onOwnerDestroy(destroy);
  return {
    data: readonlyHolder(data),
    loading: readonlyHolder(loading),
    message: readonlyHolder(message),
    code: readonlyHolder(code),
    setCode,
    destroy,
  };
}
