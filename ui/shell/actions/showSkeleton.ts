import type { Action } from 'svelte/action';

/** While loading, the element sits invisible inside a fitting skeleton box that keeps its size. */
export const showSkeleton: Action<HTMLElement, boolean | undefined> = (node, loading = true) => {
  let wrapper: HTMLElement | null = null;

  const wrap = () => {
    if (wrapper || !node.parentNode) return;
    wrapper = node.ownerDocument.createElement('div');
    wrapper.className = 'dai-skeleton w-fit';
    const hidden = node.ownerDocument.createElement('div');
    hidden.className = 'invisible';
    node.parentNode.insertBefore(wrapper, node);
    wrapper.appendChild(hidden);
    hidden.appendChild(node);
  };
  const unwrap = () => {
    if (!wrapper) return;
    wrapper.parentNode?.insertBefore(node, wrapper);
    wrapper.remove();
    wrapper = null;
  };
  const apply = (on: boolean) => (on ? wrap() : unwrap());

  apply(loading);
  return {
    update(next = true) {
      apply(next);
    },
    destroy() {
      // Svelte removes the node itself; only the wrapper we added must go.
      wrapper?.remove();
      wrapper = null;
    },
  };
};
