export {
  registerPendingWork,
  registerPendingEdit,
  flushPendingWork,
  sendPendingWork,
  followPageLeave,
  pageLeaving,
  hasPendingWork,
  PAGE_LEAVE_WAIT_MS,
  CLOSE_REQUESTED_EVENT,
  type PendingWork,
} from './pendingWork';
export { createPendingTimer, createRetry, RETRY_DELAYS_MS, type PendingTimer, type Retry } from './timers';
export {
  bodyBytes,
  claimKeepAlive,
  followLeaveRisks,
  KEEPALIVE_BUDGET_BYTES,
  leaveWouldLoseWork,
  registerLeaveRisk,
  releaseKeepAlive,
  type LeaveRisk,
} from './leaveGuard';
export { reloadAfterPendingWork, reloadKeepingPendingWork } from './reload';
export { keepPendingWork, registerKeptWork, takeKeptWork } from './keptWork';
export { answerSendAndClose, closeWindowsAfterPendingWork, SEND_AND_CLOSE_EVENT, PENDING_SENT_EVENT } from './otherWindows';
