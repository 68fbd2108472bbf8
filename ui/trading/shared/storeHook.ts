import type { Readable } from 'svelte/store';
import { onOwnerDestroy, type Holder } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import { bindToTradingToken, tradingTokenText } from './hook';

export type StoreListener<T> = (data: T | undefined, loading: boolean, error: string) => void;

export interface StoreState<T> {
  loading: Holder<boolean>;
  data: Holder<T | undefined>;
  error: Holder<string>;
  /** Unsubscribes; done by itself when made inside a component that goes away. */
  destroy(): void;
}

export interface HookOptions {
  /** The trading token as text; the session's by default. */
  token?: Readable<string>;
}

/**
 * A store's (data, loading, error) followed while a trading token exists. A call without data (a snapshot
 * under way, a failed refetch) leaves the last list and error text, so the view keeps showing its list.
 */
export function followStore<T>(
  subscribe: (listener: StoreListener<T>) => () => void,
  options: HookOptions = {},
): StoreState<T> {
  const loading = settable(false);
  const data = settable<T | undefined>(undefined);
  const error = settable('');
  const destroy = bindToTradingToken(
    options.token ?? tradingTokenText,
    () =>
      subscribe((d, l, e) => {
        // The loading flag is always taken: kept as well, a failed refetch would leave the view loading for good.
        loading.set(l);
        if (d === undefined || d === null) return;
        data.set(d);
        error.set(e);
      }),
    () => {
      data.set(undefined);
      loading.set(false);
      error.set('');
    },
  );
  onOwnerDestroy(destroy);
  return { loading: readonlyHolder(loading), data: readonlyHolder(data), error: readonlyHolder(error), destroy };
}
