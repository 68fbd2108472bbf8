import { derived, get, type Readable } from 'svelte/store';
import { sessionStore } from '../../session/sessionStore';
import type { Holder } from '../../shell/format/holder';

/** A read-only view computed from other holders, readable at any time through `value`. */
export function computed<S extends Readable<unknown>[], T>(
  sources: [...S],
  fn: (values: { [K in keyof S]: S[K] extends Readable<infer U> ? U : never }) => T,
): Holder<T> {
  const store = derived(sources, (values) => fn(values as never));
  return {
    subscribe: store.subscribe,
    get value() {
      return get(store);
    },
  };
}

/** The window's trading token as text; empty without a trading session. */
export const tradingTokenText: Readable<string> = derived(sessionStore.trade, (t) => t?.access ?? '');

/**
 * Keeps a subscription for as long as a trading token exists: `attach` runs for every new token (after the
 * previous subscription was removed), `detach` when the token goes. Returns the stopper.
 */
export function bindToTradingToken(
  token: Readable<string>,
  attach: () => () => void,
  detach: () => void,
): () => void {
  let remove: (() => void) | null = null;
  let last: string | null = null;
  const stopToken = token.subscribe((value) => {
    if (value === last) return;
    last = value;
    remove?.();
    remove = null;
    if (value) remove = attach();
    else detach();
  });
  return () => {
    stopToken();
    remove?.();
    remove = null;
  };
}
