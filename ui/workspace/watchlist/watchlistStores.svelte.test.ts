import { flushSync } from 'svelte';
import { afterEach, expect, it } from 'vitest';
import { WatchlistListStore } from './watchlistStores';
import { PORTFOLIO_ID, type Watchlist } from './types';

const cleanups: (() => void)[] = [];
afterEach(() => cleanups.splice(0).forEach((c) => c()));

// The layout switches trade mode from an effect; the store tells its listeners there and then. What a listener
// reads (a view's own state, which it may write back) must not become that effect's dependency.
it('an effect that switches trade mode depends on nothing its listeners read', async () => {
  const row: Watchlist = { id: 'a', name: 'A', sortBy: '', userId: 1 };
  const store = new WatchlistListStore({ getFavorites: async () => ({ success: true, code: 200, data: [row, row] }) });
  const view = $state({ picked: 'a', shown: [] as string[] });
  cleanups.push(
    store.subscribe((_l, _m, data) => {
      if (data && !data.some((w) => w.id === view.picked)) view.picked = data[0]?.id ?? '';
      if (data) view.shown = data.map((w) => w.id);
    }),
  );
  await new Promise((r) => setTimeout(r, 0));

  const session = $state({ trading: false });
  let runs = 0;
  cleanups.push(
    $effect.root(() => {
      $effect(() => {
        runs += 1;
        store.setTradeMode(session.trading);
      });
    }),
  );
  flushSync();
  session.trading = true;
  flushSync();
  expect(runs).toBe(2);
  expect(view.shown).toEqual(['a', PORTFOLIO_ID, 'a']);

  view.picked = 'b';
  view.shown = [];
  flushSync();
  expect(runs).toBe(2);
});
