import type { Component } from 'svelte';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type AnyView = Component<any>;

/** A view whose code is fetched on first use: `lazyView(() => import('./Page.svelte'))`. */
export interface LazyView {
  readonly lazy: true;
  /** The view once its code has arrived. */
  readonly current: AnyView | undefined;
  /** Fetches the code; callers meanwhile share one request, and after a failure the next call asks again. */
  load(): Promise<AnyView>;
}

export function lazyView(importer: () => Promise<{ default: AnyView }>): LazyView {
  let current: AnyView | undefined;
  let pending: Promise<AnyView> | null = null;
  return {
    lazy: true,
    get current() {
      return current;
    },
    load() {
      if (current) return Promise.resolve(current);
      pending ??= importer().then(
        (module) => (current = module.default),
        (error: unknown) => {
          pending = null;
          throw error;
        },
      );
      return pending;
    },
  };
}

export function isLazyView(view: unknown): view is LazyView {
  return typeof view === 'object' && view !== null && (view as LazyView).lazy === true;
}
