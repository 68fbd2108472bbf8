import type { Action } from 'svelte/action';

/** Stops the named event (default "mousedown") from propagating past the element. */
export const stopEventPropagation: Action<HTMLElement, string | undefined> = (node, eventName = 'mousedown') => {
  let name = eventName;
  const stop = (e: Event) => e.stopPropagation();
  node.addEventListener(name, stop);
  return {
    update(next = 'mousedown') {
      node.removeEventListener(name, stop);
      name = next;
      node.addEventListener(name, stop);
    },
    destroy() {
      node.removeEventListener(name, stop);
    },
  };
};
