import { inHost } from '../host/bridge';
import { flushPendingWork } from './pendingWork';

/**
 * What a browser keeps alive past an unloading page: 64 KiB of request bodies in all, per page. A
 * keep-alive request beyond it is refused outright, so the rest goes as an ordinary one (and is lost
 * with the page unless the page stays).
 */
export const KEEPALIVE_BUDGET_BYTES = 64 * 1024;

let claimed = 0;

/** Takes `bytes` of the page's keep-alive budget when they fit; false when they do not. */
export function claimKeepAlive(bytes: number): boolean {
  if (claimed + bytes > KEEPALIVE_BUDGET_BYTES) return false;
  claimed += bytes;
  return true;
}

/** Gives back what a finished keep-alive request held. */
export function releaseKeepAlive(bytes: number): void {
  claimed = Math.max(0, claimed - bytes);
}

/** The size a body takes of the budget (text as UTF-8). */
export function bodyBytes(body: string | FormData | Uint8Array | Blob | null | undefined): number {
  if (body === null || body === undefined) return 0;
  if (typeof body === 'string') return new TextEncoder().encode(body).length;
  if (body instanceof Uint8Array) return body.byteLength;
  if (typeof Blob !== 'undefined' && body instanceof Blob) return body.size;
  // A form's size is not known before it is encoded: it never counts as fitting.
  return KEEPALIVE_BUDGET_BYTES + 1;
}

/** Tells whether leaving now would lose work: an edit that waits for "Save", or one too big to outlive the page. */
export type LeaveRisk = () => boolean;

const risks = new Set<LeaveRisk>();

/** Registers a check asked when the page is about to go; returns the removal. */
export function registerLeaveRisk(risk: LeaveRisk): () => void {
  risks.add(risk);
  return () => risks.delete(risk);
}

/** Whether any registered check says work would be lost. */
export function leaveWouldLoseWork(): boolean {
  for (const risk of risks) {
    try {
      if (risk()) return true;
    } catch {
      // A broken check never keeps the page.
    }
  }
  return false;
}

/**
 * In the browser build: when the page is about to go and work would be lost, the browser asks the user
 * first (`beforeunload`), and the pending work is sent at once as ordinary requests, so it is saved when the
 * user stays (and may be when not). The host holds its own closes until the page's work is done.
 */
export function followLeaveRisks(target: Window = window): () => void {
  if (inHost()) return () => {};
  const onBeforeUnload = (event: BeforeUnloadEvent) => {
    if (!leaveWouldLoseWork()) return;
    event.preventDefault();
    // Older engines ask only when a text is given.
    event.returnValue = '';
    void flushPendingWork();
  };
  target.addEventListener('beforeunload', onBeforeUnload);
  return () => target.removeEventListener('beforeunload', onBeforeUnload);
}
