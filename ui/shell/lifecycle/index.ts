export {
  registerPendingWork,
  flushPendingWork,
  sendPendingWork,
  followPageLeave,
  pageLeaving,
  hasPendingWork,
  PAGE_LEAVE_WAIT_MS,
  CLOSE_REQUESTED_EVENT,
  type PendingWork,
} from './pendingWork';
export { reloadAfterPendingWork } from './reload';
export { answerSendAndClose, closeWindowsAfterPendingWork, SEND_AND_CLOSE_EVENT, PENDING_SENT_EVENT } from './otherWindows';
