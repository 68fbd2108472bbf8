import { persistedValue } from '../../shell/format/persisted';
import type { SettableHolder } from '../../shell/format/holder';

/** Local-storage keys of the watchlist page (shared by every window). */
export const CHART_PAGE_KEYS = {
  code: 'chart-page-code',
  watchlist: 'chart-page-watchlist',
  expandFav: 'chart-page-expand-fav',
  expandPorto: 'chart-page-expand-porto',
  sectionPrefix: 'chart-page-section-show-',
} as const;

export const DEFAULT_CODE = 'ANTM';

/** The page's stock column, top to bottom; each label is also the last part of its storage key. */
export const SECTION_LABELS = ['Order Book', 'Trade Book', 'Runnig Trade', 'Broker Summary'] as const;

export type PageTab = 'chart' | 'ca' | 'news' | 'financials' | 'profile';
export const PAGE_TABS: { value: PageTab; label: string }[] = [
  { value: 'chart', label: 'Chart' },
  { value: 'ca', label: 'Corp. Action' },
  { value: 'news', label: 'News' },
  { value: 'financials', label: 'Financials' },
  { value: 'profile', label: 'Profile' },
];

/** The stored code, or the default when none (or only blanks) was kept. */
export const pageCode = (storage?: Storage): SettableHolder<string> =>
  persistedValue(CHART_PAGE_KEYS.code, (stored) => (stored && stored.trim() ? stored : DEFAULT_CODE), storage);

export const sectionOpen = (label: string, storage?: Storage): SettableHolder<boolean> =>
  persistedValue(CHART_PAGE_KEYS.sectionPrefix + label, true, storage);

/** A code from the top bar's search: upper-cased, and null when it is empty or already the page's. */
export function searchedCode(current: string, searched: string): string | null {
  const code = searched.trim().toUpperCase();
  return code && code !== current ? code : null;
}
