// Open dialogs are modal: the page behind them and every dialog under the top one take neither pointer nor
// keys, and the focus stays in the top dialog, going back to where it came from when that dialog closes.

/** Marks what this module made inert, so only that is lifted again (whatever else set `inert` stays). */
const MARK = 'data-modal-inert';

/** The element the focus is put on when a dialog's own content does not take it. */
const FOCUS_BOX_ATTR = 'data-modal-focus';

/**
 * Makes inert every element drawn before the first layer in the layers' parent (the page, the page's floating
 * boxes) and every layer but the top one; lifts what it made inert before and no longer is behind. The hosts
 * drawn after the layers (busy overlay, toasts, context menu) stay live above the dialogs.
 */
export function shieldBehind(doc: Document, layers: readonly HTMLElement[]): void {
  const behind = new Set<Element>();
  const top = layers[layers.length - 1];
  const parent = layers[0]?.parentElement;
  if (parent && top) {
    for (const el of Array.from(parent.children)) {
      if (el === layers[0]) break;
      behind.add(el);
    }
    for (const layer of layers) if (layer !== top) behind.add(layer);
  }
  for (const el of Array.from(doc.querySelectorAll(`[${MARK}]`))) {
    if (behind.has(el)) continue;
    el.removeAttribute('inert');
    el.removeAttribute(MARK);
  }
  for (const el of behind) {
    if (el.hasAttribute('inert')) continue;
    el.setAttribute('inert', '');
    el.setAttribute(MARK, '');
  }
}

/** Puts the focus into the layer unless it is there already: on the layer's focus box, else the layer. */
export function focusInto(layer: HTMLElement): void {
  const active = layer.ownerDocument.activeElement;
  if (active && layer.contains(active)) return;
  const box = layer.querySelector<HTMLElement>(`[${FOCUS_BOX_ATTR}]`) ?? layer;
  box.focus({ preventScroll: true });
}

/**
 * Gives the focus back to the element a closed dialog was opened from, when the focus went with the dialog
 * (a focus the user or a newer view has put elsewhere stays) and that element can take it again.
 */
export function returnFocus(doc: Document, opener: Element | null | undefined): boolean {
  const active = doc.activeElement;
  if (active && active !== doc.body && active.isConnected) return false;
  if (!(opener instanceof HTMLElement) || !opener.isConnected || opener.closest('[inert]')) return false;
  opener.focus({ preventScroll: true });
  return doc.activeElement === opener;
}
