import type { Action } from 'svelte/action';
import { isBeneathDialog } from './dialogGate';
import { claimEscapeRelease } from './escapeRelease';

export interface EscapeFieldParam {
  /**
   * Escape pressed in the field. The key is the field's: the dialog around it stays open, unless this
   * returns false (the dialog then closes on the release as usual).
   */
  onEscape: () => boolean | void;
  disabled?: boolean;
}

/**
 * A field that handles Escape itself (a search closing its results, an editor giving up): the press acts on
 * the field and its release is claimed, since dialogs close on Escape's release. The key's default is left alone.
 */
export const escapeField: Action<HTMLElement, EscapeFieldParam> = (node, param) => {
  let current = param;
  const onKeydown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || event.isComposing || current.disabled) return;
    if (isBeneathDialog(node)) return;
    if (current.onEscape() !== false) claimEscapeRelease();
  };
  node.addEventListener('keydown', onKeydown);
  return {
    update(next) {
      current = next;
    },
    destroy() {
      node.removeEventListener('keydown', onKeydown);
    },
  };
};
