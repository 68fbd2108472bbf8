import type { WorkingDayFacts } from './sessionGate';

/** A preset of the date range picker: the last working day as both dates, or the year so far. */
export type DateRangePreset = true | 'ytd';

const pad2 = (n: number) => String(n).padStart(2, '0');

/** A local date as "yyyy-MM-dd". */
export function isoDate(d: Date): string {
  return `${String(d.getFullYear()).padStart(4, '0')}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** "yyyy-MM-dd" as local midnight; undefined for any other text. */
export function localDate(text: string | null | undefined): Date | undefined {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text ?? '');
  if (!m) return undefined;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return isoDate(d) === text ? d : undefined;
}

/** After the close (17:00 local) of a trading day, that day; else the trading day before it ("" when unknown). */
export function lastWorkingDay(now: Date, facts: WorkingDayFacts | null | undefined): string {
  if (facts?.today && now.getHours() >= 17) return isoDate(now);
  return typeof facts?.prev === 'string' ? facts.prev : '';
}

export function presetRange(preset: DateRangePreset, now: Date, facts: WorkingDayFacts | null | undefined): [string, string] {
  if (preset === 'ytd') return [isoDate(new Date(now.getFullYear(), 0, 1)), isoDate(now)];
  const day = lastWorkingDay(now, facts);
  return [day, day];
}

/**
 * One date on its way out: each `set` restarts the wait, and only a value left alone for `delay` ms is
 * delivered.
 */
export function createDelayedValue(delay: number, deliver: (value: string) => void) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    set(value: string) {
      clearTimeout(timer);
      timer = undefined;
      if (delay <= 0) {
        deliver(value);
        return;
      }
      timer = setTimeout(() => {
        timer = undefined;
        deliver(value);
      }, delay);
    },
    get pending() {
      return timer !== undefined;
    },
    dispose() {
      clearTimeout(timer);
      timer = undefined;
    },
  };
}
