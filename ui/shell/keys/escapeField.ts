import { listening } from '../actions/listening';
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
export const escapeField = listening<EscapeFieldParam>((node, param) => [
  [
    node,
    'keydown',
    (event) => {
      const { key, isComposing } = event as KeyboardEvent;
      const current = param();
      if (key !== 'Escape' || isComposing || current.disabled || isBeneathDialog(node)) return;
      if (current.onEscape() !== false) claimEscapeRelease();
    },
  ],
]);
