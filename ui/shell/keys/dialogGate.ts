import { get } from 'svelte/store';
import { dialogOpen, modalStack } from '../modal';

/**
 * True when a dialog is open and `place` does not lie inside the topmost dialog's layer: keys bound
 * there must not act. A dialog whose layer has not been drawn yet disables everything, too.
 */
export function isBeneathDialog(place: Node | null | undefined): boolean {
  if (!get(dialogOpen)) return false;
  const layer = get(modalStack.activeModalRef);
  return !(layer && place && layer.contains(place));
}
