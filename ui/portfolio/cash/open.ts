import { openLazyModal } from '../../shell/lazy';
import { lazyView } from '../../shell/lazy/lazyView';
import type { ModalId } from '../../shell/modal/modalStack';
import type { CashTab } from './types';

export const CashModalView = lazyView(() => import('./CashModal.svelte'));

/** The cash dialog on the modal stack, on the given tab. */
export function openCashModal(tab: CashTab): ModalId {
  return openLazyModal(CashModalView, { tab });
}
