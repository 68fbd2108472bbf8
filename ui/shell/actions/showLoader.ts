import { mount, unmount } from 'svelte';
import type { Action } from 'svelte/action';
import LoadingAnimation from '../controls/LoadingAnimation.svelte';

/** While loading, covers the element with a translucent layer holding a small loading picture. */
export const showLoader: Action<HTMLElement, boolean | undefined> = (node, loading = false) => {
  let overlay: HTMLElement | null = null;
  let picture: ReturnType<typeof mount> | null = null;
  let previousPosition = '';

  const show = () => {
    if (overlay) return;
    previousPosition = node.style.position;
    if (getComputedStyle(node).position === 'static') node.style.position = 'relative';
    overlay = node.ownerDocument.createElement('div');
    overlay.className =
      'absolute inset-0 z-[1] flex items-center justify-center bg-base-100/90 rounded-[var(--rounded-btn,0.25rem)]';
    node.appendChild(overlay);
    picture = mount(LoadingAnimation, { target: overlay, props: { size: 'sm' } });
  };
  const hide = () => {
    if (!overlay) return;
    if (picture) void unmount(picture);
    picture = null;
    overlay.remove();
    overlay = null;
    node.style.position = previousPosition;
  };
  const apply = (on: boolean) => (on ? show() : hide());

  apply(loading);
  return {
    update(next = false) {
      apply(next);
    },
    destroy() {
      hide();
    },
  };
};
