import { isBeneathDialog } from './dialogGate';
import { hasModifier } from './modifiers';

export interface KeyboardShortcutOptions {
  key: string;
  mod?: string;
  disabled?: boolean;
  /** Off by default for this form of binding. */
  preventDefault?: boolean;
  onTrigger?: () => void;
}

/**
 * One keydown against a `KeyboardShortcut`: the key must match with its case. `place` is the
 * component's marker, whose position decides whether an open dialog covers it.
 */
export function runKeyboardShortcut(place: Node | null | undefined, options: KeyboardShortcutOptions, event: KeyboardEvent): boolean {
  if (options.disabled) return false;
  if (event.key !== options.key || !hasModifier(event, options.mod)) return false;
  if (options.preventDefault) event.preventDefault();
  if (isBeneathDialog(place)) return false;
  options.onTrigger?.();
  return true;
}
