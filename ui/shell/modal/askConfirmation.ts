import ConfirmDialog from './ConfirmDialog.svelte';
import { confirmOn, type ConfirmationOptions } from './confirmation';
import { modalStack } from './modalStack';

export type { ConfirmationOptions };

/** Asks the user to confirm; resolves true for OK, false otherwise. */
export function askConfirmation(options: ConfirmationOptions = {}): Promise<boolean> {
  return confirmOn(modalStack, ConfirmDialog, options);
}
