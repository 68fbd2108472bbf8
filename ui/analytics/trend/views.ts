import { lazyView } from '../../shell/lazy/lazyView';
import { openLazyModal } from '../../shell/lazy';

export const trendLegendView = lazyView(() => import('./TrendMeterLegendDialog.svelte'));
export const middayActivityView = lazyView(() => import('./MiddayActivityDialog.svelte'));

export function openTrendLegend(): void {
  openLazyModal(trendLegendView);
}
