import { lazyView } from '../../shell/lazy/lazyView';
import { openLazyModal } from '../../shell/lazy';

export const researchDisclaimerView = lazyView(() => import('./ResearchDisclaimerDialog.svelte'));

export function openResearchDisclaimer(): void {
  openLazyModal(researchDisclaimerView);
}
