import { lazyView, openLazyModal } from '../../shell/lazy';
import { modalStack } from '../../shell/modal/modalStack';
import { page } from '../api/page';
import { expired } from './state';

const SessionExpiredDialog = lazyView(() => import('../SessionExpiredDialog.svelte'));

/** Fixed id of the "Session Expired" dialog: however many calls fail, it opens once. */
export const SESSION_EXPIRED_MODAL_ID = 999888;

/** Marks the session expired and shows the dialog; the page reloads when the dialog goes. */
export function markSessionExpired(): void {
  expired.set(true);
  if (modalStack.isOpen(SESSION_EXPIRED_MODAL_ID)) return;
  openLazyModal(SessionExpiredDialog, { modalId: SESSION_EXPIRED_MODAL_ID });
  // Whatever closes it (its button, Escape, the back event, the backdrop), the page starts afresh.
  modalStack.onRemoved(SESSION_EXPIRED_MODAL_ID, () => page.reload());
}
