import { onDestroy, untrack } from 'svelte';
import { toastStore } from '../../shell/toast/toastStore';
import { BrokerAnalyticsService } from './brokerAnalyticsService';
import { provideFillerLook } from './filler';
import { openBrokerActivity } from './openActivity';
import type { BrokerRank } from './types';

export const RANK_GRID = '1.5rem 2.5rem repeat(6, minmax(0, 1fr))';

/**
 * The broker ranking of a date range and market, as the ranking views show it: each change of the range or the
 * market drops the rows and the request in flight, so an old answer never lands. Created during set-up.
 */
export class BrokerRanks {
  start = $state('');
  end = $state('');
  market = $state('');
  rows = $state<BrokerRank[]>([]);
  loading = $state(false);
  readonly items = $derived(this.rows.map((r) => ({ ...r, grid: RANK_GRID, onBroker: openBrokerActivity })));
  #controller: AbortController | null = null;

  constructor() {
    onDestroy(() => this.#controller?.abort());
    $effect(() => {
      const query = { start: this.start, end: this.end, market: this.market };
      untrack(() => this.#load(query));
    });
    const ranks = this;
    provideFillerLook({
      get skeleton() {
        return ranks.loading;
      },
      grid: RANK_GRID,
      columns: 8,
      spacing: 'gap-x-2 px-2',
      textStart: [0, 1],
    });
  }

  #load(query: { start: string; end: string; market: string }): void {
    this.rows = [];
    this.#controller?.abort();
    this.#controller = null;
    this.loading = false;
    if (!query.start || !query.end) return;
    const ctrl = (this.#controller = new AbortController());
    this.loading = true;
    void BrokerAnalyticsService.getBrokerRanks(ctrl.signal, query).then((res) => {
      if (ctrl.signal.aborted) return;
      this.loading = false;
      if (res.success) this.rows = Array.isArray(res.data) ? res.data.filter((r) => r && typeof r === 'object') : [];
      else if (!res.canceled) toastStore.error(res.message || 'Failed to load the broker ranking');
    });
  }
}
