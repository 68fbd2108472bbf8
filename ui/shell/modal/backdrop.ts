import type { Action } from 'svelte/action';

/**
 * How long a dialog is shown before its backdrop may close it: the second click of a double click that opened
 * the dialog lands on the backdrop, and must not close what the first click just opened.
 */
export const BACKDROP_SETTLE_MS = 300;

export interface BackdropOptions {
  onDismiss: () => void;
  /** Milliseconds after mounting before a press counts (default `BACKDROP_SETTLE_MS`). */
  settleMs?: number;
}

/**
 * A press on the backdrop itself dismisses, only when it starts and ends there (a text selection dragged out of
 * the dialog is no backdrop click, nor a press begun on the backdrop and let go inside) and only once the dialog
 * has settled. While settling the layer carries `data-backdrop="settling"`, then "armed".
 */
export const backdropDismiss: Action<HTMLElement, BackdropOptions> = (node, options) => {
  let current = options;
  let armed = false;
  let down = false;
  let up = false;
  node.setAttribute('data-backdrop', 'settling');
  const timer = setTimeout(() => {
    armed = true;
    node.setAttribute('data-backdrop', 'armed');
  }, current.settleMs ?? BACKDROP_SETTLE_MS);
  const onDown = (e: PointerEvent) => {
    down = armed && e.target === node;
    up = false;
  };
  const onUp = (e: PointerEvent) => {
    up = down && e.target === node;
  };
  const onClick = (e: MouseEvent) => {
    const hit = down && up && e.target === node;
    down = up = false;
    if (hit) current.onDismiss();
  };
  node.addEventListener('pointerdown', onDown);
  node.addEventListener('pointerup', onUp);
  node.addEventListener('click', onClick);
  return {
    update(next) {
      current = next;
    },
    destroy() {
      clearTimeout(timer);
      node.removeEventListener('pointerdown', onDown);
      node.removeEventListener('pointerup', onUp);
      node.removeEventListener('click', onClick);
    },
  };
};
