import { modalStack, openModal } from '../../shell/modal/modalStack';
import { page } from '../api/page';
import SessionExpiredDialog from '../SessionExpiredDialog.svelte';
import { expired } from './state';

/** Fixed id of the "Session Expired" dialog: however many calls fail, it opens once. */
export const SESSION_EXPIRED_MODAL_ID = 999888;

/** Marks the session expired and shows the dialog; the page reloads when the dialog goes. */
export function markSessionExpired(): void {
  expired.set(true);
  if (modalStack.isOpen(SESSION_EXPIRED_MODAL_ID)) return;
  openModal(SessionExpiredDialog, { modalId: SESSION_EXPIRED_MODAL_ID });
  // Whatever closes it (its button, Escape, the back event, the backdrop), the page starts afresh.
  modalStack.onRemoved(SESSION_EXPIRED_MODAL_ID, () => page.reload());
}
