/**
 * Dialogs close on Escape's release. A view that took the press (a box it closed, a field it cleared, a row it
 * disarmed) claims the release too, so the dialog around it stays open. A release that never comes (the window
 * lost the focus while the key was down) is not waited for past the next press or the focus leaving the window.
 */
let pending: (() => void) | null = null;

export function claimEscapeRelease(): void {
  pending?.();
  const up = (e: KeyboardEvent) => {
    if (e.key !== 'Escape') return;
    e.stopImmediatePropagation();
    drop();
  };
  // A repeat belongs to the same press; only a new press means the release was lost.
  const down = (e: KeyboardEvent) => {
    if (e.key === 'Escape' && !e.repeat) drop();
  };
  const drop = () => {
    window.removeEventListener('keyup', up, true);
    window.removeEventListener('keydown', down, true);
    window.removeEventListener('blur', drop);
    if (pending === drop) pending = null;
  };
  pending = drop;
  window.addEventListener('keyup', up, true);
  window.addEventListener('keydown', down, true);
  window.addEventListener('blur', drop);
}

/** Whether a release is claimed right now (for tests). */
export const escapeReleaseClaimed = (): boolean => pending !== null;
