import type { Action } from 'svelte/action';

export interface DeliberatePressOptions {
  /** Whether the second click of a double click counts as a press of its own (default: never). */
  doubleClick?: () => boolean;
}

const CONTROL = 'button, [role="button"], input[type="button"], input[type="submit"]';
const ACTIVATING_KEYS = new Set(['Enter', ' ']);

const controlIn = (root: HTMLElement, target: EventTarget | null): boolean =>
  target instanceof Element && root.contains(target) && !!target.closest(CONTROL);

/**
 * One deliberate press, one action, for the controls inside a block that send: a button keeps the focus after
 * its press, so a held Enter repeats on it and would press it again with every repeat; and the second click of
 * a double click is no press of its own unless `doubleClick` says so. Both are stopped before any handler.
 */
export const deliberatePress: Action<HTMLElement, DeliberatePressOptions | undefined> = (node, options = {}) => {
  let current = options;
  const onKeydown = (e: KeyboardEvent) => {
    if (e.repeat && ACTIVATING_KEYS.has(e.key) && controlIn(node, e.target)) e.preventDefault();
  };
  const onClick = (e: MouseEvent) => {
    if (e.detail < 2 || current.doubleClick?.() || !controlIn(node, e.target)) return;
    e.preventDefault();
    e.stopPropagation();
  };
  node.addEventListener('keydown', onKeydown, true);
  node.addEventListener('click', onClick, true);
  return {
    update(next = {}) {
      current = next;
    },
    destroy() {
      node.removeEventListener('keydown', onKeydown, true);
      node.removeEventListener('click', onClick, true);
    },
  };
};
