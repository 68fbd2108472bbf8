/**
 * Tells whether `node` is in view each time that changes (a widget scrolled off the canvas is not); where the
 * browser has no IntersectionObserver it counts as always in view. Returns the function that stops watching.
 */
export function watchInView(node: Element, onChange: (inView: boolean) => void): () => void {
  if (typeof IntersectionObserver !== 'function') return () => {};
  const view = new IntersectionObserver((entries) => onChange(entries[entries.length - 1]!.isIntersecting));
  view.observe(node);
  return () => view.disconnect();
}
