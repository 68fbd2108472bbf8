import type { Action } from 'svelte/action';

export interface AutofocusOptions {
  /** Select an input's text shortly after focusing it. */
  select?: boolean;
  disabled?: boolean;
  /** Give the focus back to the previously focused element when this one goes (default true). */
  prevFocus?: boolean;
}

/**
 * Selects the input's text after `delay` ms, only if it still has the focus then: the browser's `select()`
 * also focuses, so a late one would pull the typing of a user who moved to another field in between.
 */
export function selectSoon(input: HTMLInputElement, delay: number): ReturnType<typeof setTimeout> {
  return setTimeout(() => {
    if (input.isConnected && input.ownerDocument.activeElement === input) input.select();
  }, delay);
}

const FOCUS_KINDS = ['input', 'textarea', 'button', 'a', 'select', 'label'] as const;

/** The element itself when it is of a focusable kind, else its first descendant of those kinds, kind by kind. */
export function findFocusTarget(node: HTMLElement): HTMLElement | null {
  const tag = node.tagName.toLowerCase();
  if ((FOCUS_KINDS as readonly string[]).includes(tag)) return node;
  for (const kind of FOCUS_KINDS) {
    const found = node.querySelector<HTMLElement>(kind);
    if (found) return found;
  }
  return null;
}

export const autofocus: Action<HTMLElement, AutofocusOptions | undefined> = (node, options = {}) => {
  const previous = document.activeElement as HTMLElement | null;
  let selectTimer: ReturnType<typeof setTimeout> | undefined;
  let current = options;
  if (!options.disabled) {
    const target = findFocusTarget(node);
    target?.focus();
    if (options.select && target instanceof HTMLInputElement) {
      selectTimer = selectSoon(target, 10);
    }
  }
  return {
    update(next = {}) {
      current = next;
    },
    destroy() {
      clearTimeout(selectTimer);
      if (current.disabled || current.prevFocus === false || !previous?.isConnected) return;
      // Only a focus still inside (or lost with the element) goes back: one the user or a newer view has
      // moved elsewhere since stays where it is.
      const active = node.ownerDocument.activeElement;
      if (!active || active === node.ownerDocument.body || node.contains(active)) previous.focus();
    },
  };
};
