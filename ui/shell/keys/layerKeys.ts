import { listening } from '../actions/listening';
import { isBeneathDialog } from './dialogGate';

/** Keys that confirm or send: held down, they act once (their repeats never reach a handler). */
export const CONFIRM_KEYS: readonly string[] = ['Enter'];

export interface LayerKeyOptions {
  /** Keys whose repeats are spent without reaching the handler (default `CONFIRM_KEYS`). */
  once?: readonly string[];
}

/** Takes one keydown; true when it acted on the key and the key's browser action must go. */
export type LayerKeyHandler = (event: KeyboardEvent) => boolean | void;

/**
 * The one rule of every window-level key handler of a dialog, popup or view. `place` is an element of the
 * handler's view. While a dialog is open and `place` is not in the topmost one, the key is none of the handler's
 * business: it does nothing and leaves the default to the dialog on top. A key still being composed (IME), or one
 * that a control or handler before it took already (default prevented), is never taken. A repeat of a key in
 * `once` is spent in the handler's layer: its default goes, so neither the handler nor the focused control of the
 * layer acts on the held key again. Otherwise `handle` decides, and the default is prevented only when it acted.
 * Returns whether it acted.
 */
export function runLayerKey(
  place: Node | null | undefined,
  event: KeyboardEvent,
  handle: LayerKeyHandler,
  options: LayerKeyOptions = {},
): boolean {
  if (event.isComposing || event.defaultPrevented || isBeneathDialog(place)) return false;
  if (event.repeat && (options.once ?? CONFIRM_KEYS).includes(event.key)) {
    event.preventDefault();
    return false;
  }
  if (handle(event) !== true) return false;
  event.preventDefault();
  return true;
}

export interface LayerKeydownParam extends LayerKeyOptions {
  onKey: LayerKeyHandler;
  disabled?: boolean;
}

/** `runLayerKey` on every keydown that reaches the window, with the node as the handler's place. */
export const layerKeydown = listening<LayerKeydownParam>((node, param) => [
  [
    window,
    'keydown',
    (event) => {
      const current = param();
      if (!current.disabled) runLayerKey(node, event as KeyboardEvent, current.onKey, current);
    },
  ],
]);
