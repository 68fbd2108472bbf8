import { openLazyModal, lazyView } from '../../shell/lazy';
import { modalStack } from '../../shell/modal';
import { sessionStore } from '../sessionStore';

const PinDialog = lazyView(() => import('./PinDialog.svelte'));

let asking: Promise<boolean> | null = null;

/**
 * Opens the PIN dialog and resolves with whether it ended verified. While one is open, further callers
 * share its answer instead of stacking a second PIN dialog.
 */
export function askForPin(): Promise<boolean> {
  if (asking) return asking;
  let answered = false;
  const current = new Promise<boolean>((resolve) => {
    const answer = (verified: boolean) => {
      if (answered) return;
      answered = true;
      asking = null;
      resolve(verified);
    };
    const id = openLazyModal(PinDialog, { onClose: answer });
    // The dialog reports from its own teardown; leaving the stack unseen (nothing drew it) is a "no".
    if (modalStack.isOpen(id)) modalStack.onRemoved(id, () => queueMicrotask(() => answer(false)));
    else answer(false);
  });
  if (!answered) asking = current;
  return current;
}

/**
 * Makes `tradeReady` of the session store ask for the PIN. The application root calls it once at start;
 * returns the function that undoes it.
 */
export function installTradeLoginPrompt(): () => void {
  return sessionStore.setTradeLoginPrompt(askForPin);
}
