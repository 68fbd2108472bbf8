import { readable, type Readable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';
import type { BalanceDetail } from '../../trading/portfolio/portfolioService';

/**
 * The balance detail, loaded once for each trading token. A refreshed token keeps the figures shown until
 * its own answer brings new ones (they do not flash to "-"); only the end of the trading session clears
 * them. The call cannot be aborted, so a late answer for an older token is dropped.
 */
export function followBalanceDetail(
  token: Readable<string>,
  load: () => Promise<ApiResult<BalanceDetail>>,
): Readable<BalanceDetail | undefined> {
  return readable<BalanceDetail | undefined>(undefined, (set) => {
    let asked: string | undefined;
    return token.subscribe((next) => {
      if (next === asked) return;
      asked = next;
      if (!next) {
        set(undefined);
        return;
      }
      void load().then((answer) => {
        if (asked === next && answer.success && answer.data && typeof answer.data === 'object') set(answer.data);
      });
    });
  });
}
