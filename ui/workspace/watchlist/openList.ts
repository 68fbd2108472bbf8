import { derived, get, type Readable } from 'svelte/store';
import { sessionStore } from '../../session/sessionStore';
import { useWatchlist, useWatchlists } from './hooks';
import { PORTFOLIO_ID } from './types';
import { chooseOpenList, codesOf } from './watchlistRules';
import { updateList } from './updateList';
import type { Watchlist } from './types';
import type { Company } from '../../stream/live/types';

/**
 * What the widget and the side panel share: the list of lists, the open list (followed by id) and the
 * choosing rule between them. `chosen` is told every id the rule settles on, so the view can keep it.
 */
export function openWatchlist(firstId: string, chosen: (id: string) => void) {
  const lists = useWatchlists();
  const fav = useWatchlist('');
  const trading: Readable<boolean> = derived(sessionStore.trade, (t) => t !== null);
  let wanted = firstId;
  let sawTrading = false;
  let signedOut = false;

  const settle = () => {
    const on = get(trading);
    const { shown, kept } = chooseOpenList(wanted, lists.data.value, on);
    wanted = kept;
    // After a trading sign-out seen here a Portfolio choice shows the first list meanwhile (a session not
    // yet back shows nothing); the choice itself stays Portfolio, and the PIN brings it back.
    fav.sub(signedOut && kept === PORTFOLIO_ID && !on ? chooseOpenList('', lists.data.value, on).shown : shown);
    chosen(kept);
  };
  const stopLists = lists.data.subscribe(settle);
  const stopTrading = trading.subscribe((on) => {
    signedOut = !on && sawTrading;
    sawTrading ||= on;
    settle();
  });

  return {
    lists: lists.data,
    fav: fav.data,
    favLoading: fav.loading,
    openId: fav.type,
    /** The user picked a list. */
    select(id: string) {
      wanted = id;
      settle();
    },
    /**
     * `updateList` of the open list; `mark` shows the view's own updating look. `start` is the codes the
     * edit began from (an editor opened earlier), when the list may have changed since.
     */
    change(codes: string[], sortBy: string, overlay: boolean, mark?: (on: boolean) => void, start?: readonly string[]) {
      const list = fav.data.value;
      if (!list) return Promise.resolve(false);
      const from = start ? { ...list, items: start.map((code) => ({ code }) as Company) } : list;
      return updateList(from, codes, sortBy, overlay, mark);
    },
    removeCode(code: string) {
      const list = fav.data.value;
      if (!list) return Promise.resolve(false);
      return updateList(list, codesOf(list).filter((c) => c !== code), list.sortBy, true);
    },
    destroy() {
      stopLists();
      stopTrading();
      lists.destroy();
      fav.destroy();
    },
  };
}

export type OpenWatchlist = ReturnType<typeof openWatchlist>;
export const canAdd = (lists: Watchlist[] | undefined, fav: Watchlist | undefined) => !!lists?.length && !!fav && !fav.itemFreeze;
