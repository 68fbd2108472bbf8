import type { Action } from 'svelte/action';

/**
 * Moves a floating node to the end of the body: a widget frame clips its content and stacks it among the
 * other widgets, so a menu left inside would be cut off or covered.
 */
export const toBody: Action<HTMLElement> = (node) => {
  document.body.appendChild(node);
  return {
    destroy() {
      node.remove();
    },
  };
};
