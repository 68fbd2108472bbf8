import type { Action } from 'svelte/action';

/**
 * Moves a floating node to the end of the body: a widget frame clips its content and, with its backdrop
 * filter, would also anchor a fixed menu to itself instead of the window.
 */
export const toBody: Action<HTMLElement> = (node) => {
  document.body.appendChild(node);
  return {
    destroy() {
      node.remove();
    },
  };
};
