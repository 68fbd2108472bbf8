import { untrack } from 'svelte';
import { fromStore } from 'svelte/store';
import type { OpenWatchlist } from './openList';

/**
 * The list a view's selector shows, for `bind:`: the selector's choice goes to the rule, the rule's outcome
 * comes back to the selector. Called while the view is set up.
 */
export function followSelection(open: OpenWatchlist): { value: string } {
  const openId = fromStore(open.openId);
  let selected = $state(untrack(() => open.openId.value));
  $effect(() => {
    const id = selected;
    untrack(() => {
      if (id !== open.openId.value) open.select(id);
    });
  });
  $effect(() => {
    selected = openId.current;
  });
  return {
    get value() {
      return selected;
    },
    set value(id: string) {
      selected = id;
    },
  };
}
