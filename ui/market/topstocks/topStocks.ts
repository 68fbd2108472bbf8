import type { TabOption } from '../../shell/controls/tabs';
import { formatNumber } from '../../shell/format/number';
import type { TopStockSide, TopStocksQuery } from '../../stream/tradebook/types';

export type TopStocksMode = '' | 'history';
export type TopStocksTab = TopStocksQuery['tab'];

export const PAGE_SIZE = 50;

export const MODE_OPTIONS: { value: TopStocksMode; label: string }[] = [
  { value: '', label: 'Intra Day' },
  { value: 'history', label: 'History' },
];

const NET: TabOption<TopStocksTab> = { value: 'net', label: 'Net' };
const GROSS: TabOption<TopStocksTab> = { value: 'gross', label: 'Gross' };
const TOTAL: TabOption<TopStocksTab> = { value: 'total', label: 'Total' };

/** The date-range ranking has totals only. */
export const tabsFor = (mode: TopStocksMode): TabOption<TopStocksTab>[] => (mode === 'history' ? [TOTAL] : [NET, GROSS, TOTAL]);

/** The tab kept when the mode changes: the same one while offered, else the first offered. */
export function tabFor(mode: TopStocksMode, tab: TopStocksTab): TopStocksTab {
  const offered = tabsFor(mode);
  return offered.some((t) => t.value === tab) ? tab : offered[0]!.value;
}

/** The dialog's choices; the market chosen in History is the one Intra Day asks with too. */
export interface TopStocksChoice {
  mode: TopStocksMode;
  tab: TopStocksTab;
  market: string;
}

export const initialChoice = (): TopStocksChoice => ({ mode: '', tab: 'net', market: 'RG' });

export const chooseMode = (choice: TopStocksChoice, mode: TopStocksMode): TopStocksChoice => ({ ...choice, mode, tab: tabFor(mode, choice.tab) });

export function todayQuery(page: number, choice: Pick<TopStocksChoice, 'tab' | 'market'>): TopStocksQuery {
  return { p: String(page), s: String(PAGE_SIZE), tab: choice.tab, market: choice.market };
}

export function historyQuery(page: number, market: string, start: string, end: string) {
  return { p: String(page), s: String(PAGE_SIZE), market, start, end };
}

const finite = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** change / (curr - change) x 100, and 0 without a previous price. */
export function changePercent(side: Pick<TopStockSide, 'curr' | 'change'>): number {
  const { curr, change } = side;
  if (!Number.isFinite(curr) || !Number.isFinite(change)) return 0;
  const prev = curr - change;
  return prev === 0 ? 0 : (change / prev) * 100;
}

/** "(+1.23%)" after the price. */
export function changeText(side: Pick<TopStockSide, 'curr' | 'change'>): string {
  const p = changePercent(side);
  return `(${p > 0 ? '+' : ''}${formatNumber(p, 2, 2)}%)`;
}

export const signClass = (side: Pick<TopStockSide, 'change'>): string => {
  const c = finite(side.change);
  return c > 0 ? 'text-success' : c < 0 ? 'text-error' : '';
};

/** Codes longer than six characters (rights, warrants) are drawn smaller to fit the column. */
export const codeClass = (code: unknown): string => (typeof code === 'string' && code.length > 6 ? 'text-[0.6rem]' : '');

/**
 * The day the intraday ranking is for: today on a trading day, else the last one. `today` is truthy on a
 * trading day (a date text when the back end gives one).
 */
export function workingDate(day: { today: unknown; prev: string } | null | undefined, now: Date): Date | string {
  if (!day) return now;
  if (typeof day.today === 'string' && day.today) return day.today;
  return day.today ? now : day.prev;
}
