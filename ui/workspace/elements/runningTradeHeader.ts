import { chipCount, type FilterCompany } from './runningTradeFilter';

/** What the collapsed header shows of the applied stocks: the first one or two as chips, a count of the rest. */
export function headerChips(list: readonly FilterCompany[]): { chips: FilterCompany[]; more: number } {
  const n = chipCount(list);
  return { chips: list.slice(0, n), more: list.length - n };
}

/** A chip's remove button: that stock leaves the applied list, and an empty list follows every stock. */
export const withoutCode = (list: readonly FilterCompany[], code: string): FilterCompany[] => list.filter((c) => c.code !== code);
