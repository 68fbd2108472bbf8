import { writable, type Readable } from 'svelte/store';
import { createPendingTimer } from '../../shell/lifecycle';
import type { WidgetData } from '../types';

export type FilterCompany = { code: string; logo?: string; name?: string };

export const FILTER_SAVE_DELAY_MS = 700;

/** A saved filter: a list of companies with codes, else empty. */
export function readCompanies(value: unknown): FilterCompany[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((c): c is FilterCompany => !!c && typeof c === 'object' && typeof (c as FilterCompany).code === 'string' && !!(c as FilterCompany).code)
    .map((c) => ({ code: c.code, logo: typeof c.logo === 'string' ? c.logo : undefined, name: typeof c.name === 'string' ? c.name : undefined }));
}

/** How many chips the header shows at rest: one when the first or second code is long, else two. */
export function chipCount(list: readonly FilterCompany[]): number {
  if (list.length <= 1) return list.length;
  return list[0]!.code.length > 6 || list[1]!.code.length > 6 ? 1 : 2;
}

/** The editor's choice of a company: added at the end, or taken out when it is already chosen. */
export function toggleCompany(list: readonly FilterCompany[], company: FilterCompany): FilterCompany[] {
  if (list.some((c) => c.code === company.code)) return list.filter((c) => c.code !== company.code);
  return [...list, { code: company.code, logo: company.logo, name: company.name }];
}

/** What the editor's results and the head of its popup read of the selection being edited. */
export const FILTER_SELECTION = Symbol('running-trade-filter-selection');
export interface FilterSelection {
  readonly list: readonly FilterCompany[];
  remove(code: string): void;
}

export interface RunningTradeFilter {
  readonly companies: Readable<FilterCompany[]>;
  /** Takes a new list at once when its codes differ, and saves it a moment later. */
  apply(list: readonly FilterCompany[]): void;
  /** The view goes: a list not yet saved is saved now. */
  dispose(): void;
}

export function createRunningTradeFilter(
  initial: unknown,
  save: (change: (old: WidgetData | undefined) => WidgetData) => void,
  delayMs = FILTER_SAVE_DELAY_MS,
): RunningTradeFilter {
  let current = readCompanies(initial);
  const companies = writable(current);
  const codes = (list: readonly FilterCompany[]) => list.map((c) => c.code).join(',');
  // The waiting list is the user's edit: a page that goes meanwhile writes it first.
  const timer = createPendingTimer(() => {
    const saved = current;
    save((old) => ({ ...old, companies: saved }));
  }, delayMs);
  return {
    companies: { subscribe: companies.subscribe },
    apply(list) {
      if (codes(list) === codes(current)) return;
      current = list.map((c) => ({ code: c.code, logo: c.logo, name: c.name }));
      companies.set(current);
      timer.start();
    },
    dispose() {
      timer.fire();
    },
  };
}
