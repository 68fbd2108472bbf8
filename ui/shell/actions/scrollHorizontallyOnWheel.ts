import type { Action } from 'svelte/action';

/**
 * A vertical wheel movement scrolls the element sideways instead of the page, while it is wider than its box (a
 * strip of tabs whose last ones lie beyond its edge, with no scroll bar drawn); otherwise the page scrolls.
 */
export const scrollHorizontallyOnWheel: Action<HTMLElement> = (node) => {
  const onWheel = (e: WheelEvent) => {
    if (e.deltaY === 0 || node.scrollWidth <= node.clientWidth) return;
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
