import { flushPendingWork, PAGE_LEAVE_WAIT_MS, stopSendingPendingWork } from './pendingWork';

let reloading: Promise<void> | undefined;

/**
 * Every reload the page starts itself goes through here: the pending work is sent first (at most
 * `PAGE_LEAVE_WAIT_MS`, as a window close waits), then the page reloads. `pagehide` alone is not enough:
 * in the host a request takes several round trips between page and host, which an unloading page never
 * finishes. Calls made while one is under way join it, so the page reloads once.
 */
export function reloadAfterPendingWork(reload: () => void = () => location.reload(), limitMs = PAGE_LEAVE_WAIT_MS): Promise<void> {
  reloading ??= flushPendingWork(limitMs).then(() => reload());
  return reloading;
}

/**
 * The reload of a session whose token the server refused: the pending work is kept for `owner`'s next
 * sign-in in this window instead of being sent with that token, and the page reloads at once. Joins a
 * reload already under way.
 */
export function reloadKeepingPendingWork(owner: string, reload: () => void = () => location.reload()): Promise<void> {
  if (reloading) return reloading;
  // Nothing more goes out with the refused token while the code that writes the work down is fetched (a
  // window that never has its session refused never loads it). Without it the page still reloads.
  stopSendingPendingWork();
  reloading = import('./keptWork').then(
    (kept) => {
      kept.keepPendingWork(owner);
      reload();
    },
    () => reload(),
  );
  return reloading;
}

/** Forgets a reload under way (a test's page lives on after its reload). */
export function resetReloadForTests(): void {
  reloading = undefined;
}
