import { getContext, setContext } from 'svelte';
import type { Company } from '../../stream/live/types';

/** What the rows of one list share; the virtual list hands each row only its item. */
export interface WatchlistRowContext {
  readonly iconOnly: boolean;
  readonly selectedCode: string;
  onclick(company: Company): void;
  ondelete(code: string): void;
}

const KEY = Symbol('watchlist-rows');

export const setRowContext = (ctx: WatchlistRowContext) => setContext(KEY, ctx);
export const getRowContext = () => getContext<WatchlistRowContext>(KEY);

/** A row attaches its live price this long after it appears, so a fast scroll subscribes nothing. */
export const ROW_LIVE_DELAY_MS = 200;
export const ROW_HEIGHT = 52;
export const ROW_HEIGHT_ICON = 45;
