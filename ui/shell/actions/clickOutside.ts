import type { Action } from 'svelte/action';

export interface ClickOutsideOptions {
  callback?: (event: MouseEvent) => void;
  excepts?: Array<Element | null | undefined>;
}

/** Any document click outside the element (and outside `excepts`) fires "clickoutside" on it and calls `callback`. */
export const clickOutside: Action<
  HTMLElement,
  ClickOutsideOptions | undefined,
  { onclickoutside?: (e: CustomEvent<MouseEvent>) => void }
> = (node, options = {}) => {
  let opts = options;
  const onClick = (event: MouseEvent) => {
    const target = event.target as Node | null;
    if (!target || node.contains(target)) return;
    if (opts.excepts?.some((el) => el && el.contains(target))) return;
    node.dispatchEvent(new CustomEvent('clickoutside', { detail: event }));
    opts.callback?.(event);
  };
  document.addEventListener('click', onClick, true);
  return {
    update(next = {}) {
      opts = next;
    },
    destroy() {
      document.removeEventListener('click', onClick, true);
    },
  };
};
