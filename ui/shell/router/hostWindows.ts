import { closeWindow, createWebviewWindow, currentWindowLabel, invokeHost } from '../host';
import type { WindowHost } from './windows';

/** Window operations of the desktop host. */
export const hostWindows: WindowHost = {
  createWindow: (options) => createWebviewWindow(options),
  closeCurrentWindow: () => closeWindow(),
};

/** Labels of every open window (the host may answer labels or window records). */
export async function allWindowLabels(): Promise<string[]> {
  const answer = await invokeHost<unknown>('plugin:window|get_all_windows');
  if (!Array.isArray(answer)) return [];
  return answer
    .map((w) => (typeof w === 'string' ? w : typeof w === 'object' && w && 'label' in w ? String((w as { label: unknown }).label) : ''))
    .filter((label) => label !== '');
}

/** Closes every window but this one (the sign-in window stands alone). */
export async function closeOtherWindows(): Promise<void> {
  const own = currentWindowLabel();
  const labels = await allWindowLabels();
  if (labels.length <= 1) return;
  await Promise.allSettled(labels.filter((l) => l !== own).map((l) => closeWindow(l)));
}
