import type { Action } from 'svelte/action';

export interface TrackHoverOptions {
  callback: (hovered: boolean) => void;
}

export const trackHover: Action<HTMLElement, TrackHoverOptions> = (node, options) => {
  let opts = options;
  const enter = () => opts.callback(true);
  const leave = () => opts.callback(false);
  node.addEventListener('mouseenter', enter);
  node.addEventListener('mouseleave', leave);
  return {
    update(next) {
      opts = next;
    },
    destroy() {
      node.removeEventListener('mouseenter', enter);
      node.removeEventListener('mouseleave', leave);
      opts.callback(false);
    },
  };
};
