import type { Action } from 'svelte/action';
import { isBeneathDialog } from './dialogGate';
import { hasModifier } from './modifiers';

export interface ShortcutOptions {
  key: string;
  mod?: string;
  onTrigger?: (element: HTMLElement) => void;
  disabled?: boolean;
  /** Prevent the key's browser action even when the binding cannot act (default true). */
  preventDefault?: boolean;
}

export type ShortcutParam = string | ShortcutOptions;

const normalise = (param: ShortcutParam): ShortcutOptions => (typeof param === 'string' ? { key: param } : param);

/**
 * What one keydown does to one binding on `element`: the key is compared without case. The default is
 * prevented before the dialog test, so a bound key never reaches the web view even when it cannot act.
 * Returns whether the binding fired.
 */
export function runShortcut(element: HTMLElement, options: ShortcutOptions, event: KeyboardEvent): boolean {
  if (options.disabled) return false;
  if (typeof event.key !== 'string' || event.key.toLowerCase() !== options.key.toLowerCase()) return false;
  if (!hasModifier(event, options.mod)) return false;
  if (options.preventDefault ?? true) event.preventDefault();
  if (isBeneathDialog(element)) return false;
  element.dispatchEvent(new CustomEvent('shortcut', { detail: event }));
  options.onTrigger?.(element);
  return true;
}

/**
 * Binds a key on the document to the element: a key name, or {key, mod, onTrigger, disabled,
 * preventDefault}. On a match the element receives a "shortcut" event and `onTrigger` runs.
 */
export const bindShortcut: Action<HTMLElement, ShortcutParam, { onshortcut?: (e: CustomEvent<KeyboardEvent>) => void }> = (
  node,
  param,
) => {
  let options = normalise(param);
  const onKeydown = (event: KeyboardEvent) => {
    runShortcut(node, options, event);
  };
  document.addEventListener('keydown', onKeydown);
  return {
    update(next) {
      options = normalise(next);
    },
    destroy() {
      document.removeEventListener('keydown', onKeydown);
    },
  };
};
