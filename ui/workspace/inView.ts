/** A frame this far beyond the canvas's visible part is still drawn, so that scrolling never shows it blank. */
export const IN_VIEW_MARGIN_PX = 200;

type Listener = (inView: boolean) => void;

interface Watch {
  observer: IntersectionObserver;
  listeners: Map<Element, Listener>;
}

// One observer per canvas, however many frames it holds.
const watches = new WeakMap<Element, Watch>();

/**
 * Tells `listener` whether `target` is within the visible part of the scrolling `root` (with the margin),
 * now and on every change; the answer stops the watch. Without an observer (no window) nothing is told.
 */
export function watchInView(root: Element, target: Element, listener: Listener): () => void {
  if (typeof IntersectionObserver !== 'function') return () => {};
  let watch = watches.get(root);
  if (!watch) {
    const listeners = new Map<Element, Listener>();
    const observer = new IntersectionObserver(
      (records) => {
        for (const r of records) listeners.get(r.target)?.(r.isIntersecting);
      },
      { root, rootMargin: `${IN_VIEW_MARGIN_PX}px` },
    );
    watch = { observer, listeners };
    watches.set(root, watch);
  }
  const own = watch;
  own.listeners.set(target, listener);
  own.observer.observe(target);
  return () => {
    own.observer.unobserve(target);
    own.listeners.delete(target);
    if (own.listeners.size === 0) {
      own.observer.disconnect();
      if (watches.get(root) === own) watches.delete(root);
    }
  };
}
