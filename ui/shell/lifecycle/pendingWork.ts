import { currentWindowLabel, inHost, invokeHost, registerCallback, unregisterCallback } from '../host/bridge';

/**
 * Work that still has to reach the server: sends it now and resolves once it has answered; resolving
 * `false` says some of it could not be saved.
 */
export type PendingWork = () => Promise<unknown> | unknown;

/** How long the page's going waits for its last requests. */
export const PAGE_LEAVE_WAIT_MS = 2000;
export const CLOSE_REQUESTED_EVENT = 'host://close-requested';

const pending = new Set<PendingWork>();
const edits = new Set<PendingWork>();
let leaving = false;
/** Set once the work was kept for a later session: sending it now would only be refused. */
let workKept = false;

/** Registers work to send before the page goes (reload, sign-out, window close); returns the removal. */
export function registerPendingWork(work: PendingWork): () => void {
  pending.add(work);
  return () => pending.delete(work);
}

/**
 * Registers an edit still on its way to a store (a debounce in front of a save): flushing runs it before
 * the other work, so the store's own flush carries it. Returns the removal.
 */
export function registerPendingEdit(work: PendingWork): () => void {
  edits.add(work);
  return () => edits.delete(work);
}

/** From now on nothing registered is sent: the page keeps it for the next sign-in (see `keepPendingWork`). */
export function stopSendingPendingWork(): void {
  workKept = true;
}

/** Sends again after `stopSendingPendingWork` (a test's page lives on). */
export function resumeSendingPendingWorkForTests(): void {
  workKept = false;
}

/** Whether any work is registered. */
export function hasPendingWork(): boolean {
  return pending.size > 0 || edits.size > 0;
}

/** True while the page is being unloaded: requests made now must outlive it. */
export function pageLeaving(): boolean {
  return leaving;
}

/**
 * Sends every registered piece of pending work, each started before this returns (so an unloading page
 * gets its requests out), and resolves when all have answered or after `limitMs`, whichever is first.
 */
export function flushPendingWork(limitMs = PAGE_LEAVE_WAIT_MS): Promise<void> {
  return sendPendingWork(limitMs).then(() => undefined);
}

/**
 * `flushPendingWork` that also tells whether all of it was saved: false when a piece failed (threw,
 * rejected or resolved `false`) or had not answered by `limitMs`.
 */
export function sendPendingWork(limitMs = PAGE_LEAVE_WAIT_MS): Promise<boolean> {
  if (workKept) return Promise.resolve(false);
  const runs: Promise<boolean>[] = [];
  let started = true;
  for (const work of [...edits, ...pending]) {
    try {
      runs.push(Promise.resolve(work()).then((result) => result !== false, () => false));
    } catch {
      // One failing piece never keeps the others back.
      started = false;
    }
  }
  if (runs.length === 0) return Promise.resolve(started);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<boolean>((resolve) => (timer = setTimeout(() => resolve(false), limitMs)));
  const all = Promise.all(runs).then((results) => started && results.every(Boolean));
  return Promise.race([all, limit]).finally(() => clearTimeout(timer));
}

/**
 * Flushes pending work when the page goes: on `pagehide` (reload, tab or browser closed; the requests are
 * sent as keep-alive ones), and in the host when its window is asked to close, which the host holds until
 * the page says it is done (or its own time limit). Returns the stop.
 */
export function followPageLeave(target: Window = window): () => void {
  const onHide = () => {
    leaving = true;
    void flushPendingWork();
  };
  const onShow = () => {
    leaving = false;
  };
  target.addEventListener('pagehide', onHide);
  target.addEventListener('pageshow', onShow);
  let stopHost = () => {};
  if (inHost()) stopHost = followHostClose();
  return () => {
    target.removeEventListener('pagehide', onHide);
    target.removeEventListener('pageshow', onShow);
    stopHost();
  };
}

function followHostClose(): () => void {
  const label = currentWindowLabel();
  let closing = false;
  const callback = registerCallback(() => {
    if (closing) return;
    closing = true;
    void flushPendingWork().finally(() => invokeHost('plugin:window|destroy', { label }).catch(() => undefined));
  });
  let eventId: number | undefined;
  let stopped = false;
  invokeHost<number>('plugin:event|listen', { event: CLOSE_REQUESTED_EVENT, target: { kind: 'Window', label }, handler: callback })
    .then((id) => {
      eventId = id;
      if (stopped) invokeHost('plugin:event|unlisten', { event: CLOSE_REQUESTED_EVENT, eventId: id }).catch(() => undefined);
    })
    .catch(() => unregisterCallback(callback));
  return () => {
    stopped = true;
    unregisterCallback(callback);
    if (eventId !== undefined) invokeHost('plugin:event|unlisten', { event: CLOSE_REQUESTED_EVENT, eventId }).catch(() => undefined);
  };
}
