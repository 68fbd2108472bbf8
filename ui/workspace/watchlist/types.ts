import type { Company } from '../../stream/live/types';

/** A server-kept list of companies; "portfolio" is the built-in list of held stocks. */
export interface Watchlist {
  id: string;
  name: string;
  /** "alphabet" or "change", "_", then "asc" or "desc"; empty for none. */
  sortBy: string;
  userId: number;
  /** Only in the record of one list, in the order the server gave. */
  items?: Company[];
  /** The name cannot be changed and the list cannot be deleted. */
  freeze?: boolean;
  /** Companies cannot be added. */
  itemFreeze?: boolean;
  porto?: boolean;
}

export const PORTFOLIO_ID = 'portfolio';

export const portfolioWatchlist: Readonly<Watchlist> = Object.freeze({
  id: PORTFOLIO_ID,
  name: 'Portfolio',
  sortBy: '',
  userId: 0,
  freeze: true,
  porto: true,
});

/** Re-poll period of an open list. */
export const watchlistRefreshMs = 20000;

export type WatchlistListener<T> = (loading: boolean, message: string, data: T | undefined) => void;
