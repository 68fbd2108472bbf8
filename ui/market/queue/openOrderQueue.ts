import { lazyView, openLazyModal } from '../../shell/lazy';
import type { Company } from '../../stream/live/types';
import type { QueueSide } from './orderQueueService';

const OrderQueueDialog = lazyView(() => import('./OrderQueueDialog.svelte'));

/** The exchange queue of one side and price, in its own dialog. */
export function openOrderQueue(company: Company, type: QueueSide, price: number): void {
  openLazyModal(OrderQueueDialog, { company, type, price });
}
