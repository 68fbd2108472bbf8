import { get, type Readable } from 'svelte/store';
import { formatDate } from '../../shell/format/date';
import { updaterLink } from '../root/updater';
import type { DailyUpdateCheckDeps } from './layoutWork';

type WithLastCheck = { lastCheckDate?: Readable<string | null | undefined> };

/**
 * The daily update check against whichever updater is connected. An updater that does not tell its
 * last check date never triggers it.
 */
export function dailyUpdateCheckSource(marketState: Readable<string>): DailyUpdateCheckDeps {
  const lastCheckDate: Readable<string | null | undefined> = {
    subscribe(run) {
      let inner: (() => void) | undefined;
      const stopOuter = updaterLink.subscribe((updater) => {
        inner?.();
        inner = undefined;
        const source = (updater as (WithLastCheck & object) | null)?.lastCheckDate;
        if (source && typeof source.subscribe === 'function') inner = source.subscribe(run);
        else run(null);
      });
      return () => {
        inner?.();
        stopOuter();
      };
    },
  };
  return {
    marketState,
    lastCheckDate,
    today: () => formatDate(Date.now(), { format: 'yyyy-MM-dd' }),
    check: () => get(updaterLink)?.check(),
  };
}
