import type { ApiResult } from '../../session/api/apiRequest';
import { sessionStore } from '../../session/sessionStore';
import { RefCounted, RefCountedMap, tellEach } from '../../shell/store';
import type { Company } from '../../stream/live/types';
import { WatchlistService } from './watchlistService';
import { PORTFOLIO_ID, portfolioWatchlist, watchlistRefreshMs, type Watchlist, type WatchlistListener } from './types';

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** A list record as far as it can be drawn: a text id and name, items that are companies with a code. */
export function readWatchlist(raw: unknown, withItems: boolean): Watchlist | undefined {
  if (!isObject(raw) || typeof raw.id !== 'string' || raw.id === '') return undefined;
  const out: Watchlist = {
    ...(raw as object),
    id: raw.id,
    name: typeof raw.name === 'string' ? raw.name : '',
    sortBy: typeof raw.sortBy === 'string' ? raw.sortBy : '',
    userId: typeof raw.userId === 'number' ? raw.userId : 0,
  } as Watchlist;
  for (const flag of ['freeze', 'itemFreeze', 'porto'] as const) if (flag in raw) out[flag] = raw[flag] === true;
  if (withItems) {
    const items = Array.isArray(raw.items) ? raw.items : [];
    out.items = items.filter((c): c is Company => isObject(c) && typeof c.code === 'string' && c.code !== '');
  } else {
    delete out.items;
  }
  return out;
}

function withPortfolio(list: Watchlist[]): Watchlist[] {
  if (list.some((w) => w.id === PORTFOLIO_ID)) return list;
  const next = [...list];
  next.splice(list.length === 0 ? 0 : 1, 0, { ...portfolioWatchlist });
  return next;
}

export interface ListStoreDeps {
  getFavorites(): Promise<ApiResult<Watchlist[]>>;
}

/** The window's list of lists: loaded by its first subscriber, kept after the last one leaves, never polled. */
export class WatchlistListStore {
  #data: Watchlist[] | undefined;
  #loading = false;
  #message = '';
  #trade = false;
  #generation = 0;
  readonly #deps: ListStoreDeps;
  readonly #subs: RefCounted<WatchlistListener<Watchlist[]>>;

  constructor(deps: ListStoreDeps = WatchlistService) {
    this.#deps = deps;
    this.#subs = new RefCounted({
      start: () => void this.execFetch(),
      join: (listener) => listener(this.#loading, this.#message, this.#data),
    });
  }

  subscribe(listener: WatchlistListener<Watchlist[]>): () => void {
    return this.#subs.subscribe(listener);
  }

  get data(): Watchlist[] | undefined {
    return this.#data;
  }

  isTradeMode(): boolean {
    return this.#trade;
  }

  setTradeMode(flag: boolean): void {
    this.#trade = flag;
    if (this.#data) this.#data = flag ? withPortfolio(this.#data) : this.#data.filter((w) => w.id !== PORTFOLIO_ID);
    this.publish();
  }

  addFav(record: Watchlist): void {
    const entry: Watchlist = { id: record.id, name: record.name, sortBy: record.sortBy ?? '', userId: 0 };
    this.#data = [...(this.#data ?? []).filter((w) => w.id !== record.id), entry];
    this.publish();
  }

  renameFav(record: Pick<Watchlist, 'id' | 'name'>): void {
    if (this.#data) this.#data = this.#data.map((w) => (w.id === record.id ? { ...w, name: record.name } : w));
    this.publish();
  }

  delate(id: string): void {
    if (this.#data) this.#data = this.#data.filter((w) => w.id !== id);
    this.publish();
  }

  publish(): void {
    tellEach(this.#subs.subscribers(), (l) => l(this.#loading, this.#message, this.#data));
  }

  async execFetch(): Promise<void> {
    this.#generation += 1;
    const generation = this.#generation;
    this.#loading = true;
    this.publish();
    const answer = await this.#deps.getFavorites();
    // Nobody left to tell, or a newer load is on its way: this answer is dropped.
    if (this.#subs.count === 0 || generation !== this.#generation) {
      if (generation === this.#generation) this.#loading = false;
      return;
    }
    this.#loading = false;
    if (answer.success) {
      const list = (Array.isArray(answer.data) ? answer.data : [])
        .map((w) => readWatchlist(w, false))
        .filter((w): w is Watchlist => w !== undefined && w.id !== PORTFOLIO_ID);
      this.#data = this.#trade ? withPortfolio(list) : list;
      this.#message = '';
    } else {
      this.#message = answer.message ?? '';
    }
    this.publish();
  }
}

interface ItemsEntry {
  data: Watchlist | undefined;
  loading: boolean;
  message: string;
  timer: ReturnType<typeof setTimeout> | undefined;
  /** Counts the fetches of this entry: only the latest one's answer is taken. */
  run: number;
  /** Counts the updates taken: a fetch that started before one answers with an older list. */
  updates: number;
}

export interface ItemsStoreDeps {
  getFavoriteById(id: string, token?: string): Promise<ApiResult<Watchlist>>;
  /** The trading token; empty without a trading session. */
  tradingToken(): string;
  refreshMs?: number;
}

/** The window's open lists: one entry and one poll per list id, kept while any view shows that list. */
export class WatchlistItemsStore {
  readonly #deps: ItemsStoreDeps;
  readonly #map: RefCountedMap<string, ItemsEntry, WatchlistListener<Watchlist>>;

  constructor(deps: ItemsStoreDeps) {
    this.#deps = deps;
    this.#map = new RefCountedMap({
      create: () => ({ data: undefined, loading: false, message: '', timer: undefined, run: 0, updates: 0 }),
      start: (id) => void this.execFetch(id),
      join: (_id, e, listener) => listener(e.loading, e.message, e.data),
      stop: (_id, e) => {
        clearTimeout(e.timer);
        e.timer = undefined;
      },
    });
  }

  subscribe(id: string, listener: WatchlistListener<Watchlist>): () => void {
    return this.#map.subscribe(id, listener);
  }

  updateFav(record: Watchlist): void {
    const entry = this.#map.entry(record.id);
    if (!entry) return;
    entry.data = record;
    entry.updates += 1;
    this.publish(record.id);
  }

  /** The newest copy of a list this window holds, if any view shows it. */
  current(id: string): Watchlist | undefined {
    return this.#map.entry(id)?.data;
  }

  publish(id: string): void {
    const e = this.#map.entry(id);
    if (!e) return;
    tellEach(this.#map.subscribers(id), (l) => l(e.loading, e.message, e.data));
  }

  async execFetch(id: string): Promise<void> {
    const entry = this.#map.entry(id);
    if (!entry) return;
    clearTimeout(entry.timer);
    entry.timer = undefined;
    entry.run += 1;
    const run = entry.run;
    entry.loading = true;
    this.publish(id);
    const token = id === PORTFOLIO_ID ? this.#deps.tradingToken() : undefined;
    const updates = entry.updates;
    const answer = await this.#deps.getFavoriteById(id, token);
    // The answer belongs to this entry object: one that was dropped (even if a new entry for the same id
    // was made since) or superseded by a newer fetch takes nothing and arms nothing.
    if (this.#map.entry(id) !== entry || this.#map.count(id) === 0 || run !== entry.run) return;
    entry.loading = false;
    // An update answered while this fetch was out: its list is newer than what this answer read.
    if (entry.updates !== updates) {
      // The poll goes on; the next fetch reads the list after the update.
    } else if (answer.success) {
      const record = readWatchlist(answer.data, true);
      if (record) {
        entry.data = record;
        entry.message = '';
      } else {
        entry.message = answer.message ?? '';
      }
    } else {
      entry.message = answer.message ?? '';
    }
    this.publish(id);
    clearTimeout(entry.timer);
    entry.timer = setTimeout(() => {
      entry.timer = undefined;
      if (this.#map.entry(id) === entry) void this.execFetch(id);
    }, this.#deps.refreshMs ?? watchlistRefreshMs);
  }

  /** Whether a poll timer is armed for the id (for tests and diagnostics). */
  armed(id: string): boolean {
    return this.#map.entry(id)?.timer !== undefined;
  }
}

export const watchlistListStore = new WatchlistListStore({ getFavorites: () => WatchlistService.getFavorites() });

export const watchlistItemsStore = new WatchlistItemsStore({
  getFavoriteById: (id, token) => WatchlistService.getFavoriteById(id, token),
  tradingToken: () => sessionStore.currentTrade()?.token ?? '',
});
