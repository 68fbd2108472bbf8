import type { Action } from 'svelte/action';
import { modalStack } from './modalStack';

/**
 * While a dialog is open, draws the node fixed at the window's bottom right over the top dialog's backdrop and
 * under the dialog itself: it stays in sight beside a dialog, and a dialog that reaches the corner (a small window)
 * covers it instead of having its own buttons and menus covered. Without a dialog the node is back in its place.
 */
export const overDialogBackdrop: Action<HTMLElement> = (node) => {
  const home = document.createComment('');
  node.before(home);
  const unsubscribe = modalStack.activeModalRef.subscribe((layer) => {
    if (layer) {
      // The layer is a stacking context: below zero its children are drawn over its backdrop, under its content.
      Object.assign(node.style, { position: 'fixed', right: '0', bottom: '0', height: '1.5rem', zIndex: '-1' });
      layer.appendChild(node);
    } else {
      for (const key of ['position', 'right', 'bottom', 'height', 'zIndex'] as const) node.style[key] = '';
      if (home.isConnected) home.after(node);
    }
  });
  return {
    destroy() {
      unsubscribe();
      home.remove();
      node.remove();
    },
  };
};
