import { lazyView } from '../../shell/lazy/lazyView';
import { openLazyModal } from '../../shell/lazy';

export const brokerActivityView = lazyView(() => import('./BrokerActivityModal.svelte'));

/** The stocks one broker bought and sold; the house broker without a code. */
export function openBrokerActivity(brokerCode?: string): void {
  openLazyModal(brokerActivityView, brokerCode ? { brokerCode } : {});
}
