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
 * A store's (data, loading, error) followed while a trading token exists. A call without data (a failed
 * refetch) changes nothing, so the view keeps its last list.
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
        if (d === undefined || d === null) return;
        data.set(d);
        loading.set(l);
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
