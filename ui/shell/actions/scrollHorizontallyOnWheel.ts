import type { Action } from 'svelte/action';

/** A vertical wheel movement scrolls the element sideways instead of the page. */
export const scrollHorizontallyOnWheel: Action<HTMLElement> = (node) => {
  const onWheel = (e: WheelEvent) => {
    if (e.deltaY === 0) return;
    e.preventDefault();
    node.scrollLeft += e.deltaY;
  };
  node.addEventListener('wheel', onWheel, { passive: false });
  return {
    destroy() {
      node.removeEventListener('wheel', onWheel);
    },
  };
};
