import { createPendingTimer } from '../../shell/lifecycle';
import { PORTFOLIO_ID, type Watchlist } from './types';

/**
 * Which list a view shows and which it keeps as its choice. Once the lists are known (and there are some),
 * an id not among them becomes the first list's, as does an empty one. Portfolio without a trading session shows
 * nothing yet stays the choice: after a reload the session is still on its way back. With the session it
 * is shown even before the list of lists has taken it in.
 */
export function chooseOpenList(openId: string, lists: readonly Watchlist[] | undefined, trading: boolean): { shown: string; kept: string } {
  if (openId === PORTFOLIO_ID) return { shown: trading ? PORTFOLIO_ID : '', kept: PORTFOLIO_ID };
  let id = openId;
  if (lists && lists.length > 0) {
    if (id && !lists.some((w) => w.id === id)) id = '';
    if (!id) id = lists[0]!.id;
  }
  return { shown: id, kept: id };
}

export const codesOf = (fav: Watchlist | undefined): string[] => (fav?.items ?? []).map((c) => c.code);

/** The editor's copy when it differs from where it started (joined in order), else nothing. */
export function changedCodes(start: readonly string[], copy: readonly string[]): string[] | undefined {
  return start.join(',') === copy.join(',') ? undefined : [...copy];
}

/** A search result chosen in the editor: taken out when present, else appended. */
export function toggleCode(copy: readonly string[], code: string): string[] {
  return copy.includes(code) ? copy.filter((c) => c !== code) : [...copy, code];
}

export type SortField = 'alphabet' | 'change';
export const DEFAULT_SORT = 'alphabet_asc';
export const SORT_SAVE_DELAY_MS = 500;

export function parseSort(sortBy: string | undefined): { field: SortField; asc: boolean } {
  if (!sortBy) return { field: 'alphabet', asc: true };
  const [field, dir] = sortBy.split('_');
  return { field: field === 'change' ? 'change' : 'alphabet', asc: dir === 'asc' };
}

export const sortValue = (field: SortField, asc: boolean) => `${field}_${asc ? 'asc' : 'desc'}`;

/**
 * The sort menu's saving: a choice that differs from the saved value is saved 500 ms after the last change;
 * `flush` saves a waiting one at once (the menu closing, or a new value arriving).
 */
export function createSortSaver(initial: string | undefined, onsave: (value: string) => unknown, delayMs = SORT_SAVE_DELAY_MS) {
  let saved = initial || DEFAULT_SORT;
  let waiting: string | undefined;
  // A waiting choice is the user's edit: a page that goes meanwhile sends it (and waits for the answer).
  const timer = createPendingTimer(() => {
    const value = waiting;
    waiting = undefined;
    if (value === undefined || value === saved) return undefined;
    saved = value;
    return onsave(value);
  }, delayMs);
  const save = () => void timer.fire();
  return {
    get saved() {
      return saved;
    },
    change(value: string) {
      waiting = value === saved ? undefined : value;
      if (waiting !== undefined) timer.start();
      else timer.cancel();
    },
    flush: save,
    /** A new value from outside: a waiting change is saved first. */
    reset(next: string | undefined) {
      save();
      saved = next || DEFAULT_SORT;
    },
    dispose() {
      timer.cancel();
    },
  };
}
