import { runLayerKey } from './layerKeys';
import { hasModifier } from './modifiers';

export interface KeyboardShortcutOptions {
  key: string;
  mod?: string;
  disabled?: boolean;
  /** Prevent the key's browser action when the binding acts (off by default for this form of binding). */
  preventDefault?: boolean;
  /**
   * Act on the key's repeats too. Off by default: a held key acts once, and its repeats are spent in the
   * binding's layer, so a held Enter never confirms, nor presses the focused button, a second time.
   */
  repeat?: boolean;
  /**
   * Leave the key to the control of the binding's layer that has the focus (Enter on a focused Cancel is
   * Cancel's); a function chooses the controls that keep it.
   */
  leaveToFocused?: boolean | ((focused: Element) => boolean);
  onTrigger?: () => void;
}

// What Enter or Space acts on by itself; a focused dialog frame or list is none of these.
const CONTROLS = 'button, input, select, textarea, a[href], [contenteditable=""], [contenteditable="true"], [role="button"], [role="checkbox"], [role="switch"], [role="menuitem"], [role="option"], [role="tab"]';

function focusedControlKeeps(place: Node | null | undefined, leave: KeyboardShortcutOptions['leaveToFocused']): boolean {
  if (!leave) return false;
  const doc = place?.ownerDocument ?? document;
  const active = doc.activeElement;
  if (!active || active === doc.body || !active.matches(CONTROLS)) return false;
  const from = place instanceof Element ? place : place?.parentElement;
  const layer = from?.closest('[data-modal-layer]') ?? doc.body;
  if (active === layer || !layer.contains(active)) return false;
  return leave === true || leave(active);
}

/**
 * One keydown against a `KeyboardShortcut`: the key must match with its case. `place` is the component's
 * marker, whose layer decides whether the binding may act (`runLayerKey`). Returns whether it acted.
 */
export function runKeyboardShortcut(place: Node | null | undefined, options: KeyboardShortcutOptions, event: KeyboardEvent): boolean {
  if (options.disabled) return false;
  if (event.key !== options.key || !hasModifier(event, options.mod)) return false;
  let acted = false;
  runLayerKey(
    place,
    event,
    () => {
      if (focusedControlKeeps(place, options.leaveToFocused)) return false;
      acted = true;
      options.onTrigger?.();
      return options.preventDefault === true;
    },
    { once: options.repeat ? [] : [options.key] },
  );
  return acted;
}
