import { openLazyModal } from '../../shell/lazy';
import { lazyView } from '../../shell/lazy/lazyView';
import type { ModalId } from '../../shell/modal/modalStack';
import type { Position } from '../../trading/positions/types';

const PortfolioDetailModal = lazyView(() => import('./PortfolioDetailModal.svelte'));

/** The "Portfolio Detail" dialog of one position, on the modal stack. */
export function openPortfolioDetail(stock: Position, onClose?: () => void): ModalId {
  return openLazyModal(PortfolioDetailModal, { stock, onClose });
}
