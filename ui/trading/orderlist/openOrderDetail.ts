import { openLazyModal } from '../../shell/lazy';
import { lazyView } from '../../shell/lazy/lazyView';
import type { ModalId } from '../../shell/modal/modalStack';
import type { Order } from '../orders/types';

const OrderDetailModal = lazyView(() => import('./OrderDetailModal.svelte'));

export interface OrderDetailRequest {
  id: number;
  onAmend?: (order: Order) => void;
  onCancel?: (order: Order) => void;
}

/** The "Order Detail" dialog of one of today's orders; it follows the live order. */
export function openOrderDetail({ id, onAmend, onCancel }: OrderDetailRequest): ModalId {
  return openLazyModal(OrderDetailModal, { id, onAmend, onCancel });
}
