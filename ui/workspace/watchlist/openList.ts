import { derived, get, type Readable } from 'svelte/store';
import { sessionStore } from '../../session/sessionStore';
import { useWatchlist, useWatchlists } from './hooks';
import { PORTFOLIO_ID } from './types';
import { chooseOpenList, codesOf } from './watchlistRules';
import { updateList } from './updateList';
import type { Watchlist } from './types';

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

  const settle = () => {
    const { shown, kept } = chooseOpenList(wanted, lists.data.value, get(trading));
    wanted = kept;
    fav.sub(shown);
    chosen(kept);
  };
  const stopLists = lists.data.subscribe(settle);
  const stopTrading = trading.subscribe((on) => {
    // A trading sign-out seen here moves a view off Portfolio; a session not yet back does not.
    if (!on && sawTrading && wanted === PORTFOLIO_ID) wanted = '';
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
    /** `updateList` of the open list; `mark` shows the view's own updating look. */
    change(codes: string[], sortBy: string, overlay: boolean, mark?: (on: boolean) => void) {
      const list = fav.data.value;
      if (!list) return Promise.resolve(false);
      return updateList(list, codes, sortBy, overlay, mark);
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
