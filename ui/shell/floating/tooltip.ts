import type { Action } from 'svelte/action';
import { floating } from './floating';
import type { Placement } from './place';

export interface TooltipOptions {
  text: string | null | undefined;
  placement?: Placement;
  /** A click on the node pins the tooltip open until the next click or a press elsewhere. */
  pinOnClick?: boolean;
}

type Input = string | null | undefined | TooltipOptions;
let counter = 0;
const read = (v: Input): TooltipOptions => (typeof v === 'object' && v !== null ? v : { text: v });

const TOOLTIP_CLASS =
  'pointer-events-none max-w-[16rem] rounded-[var(--rounded-btn,0.25rem)] bg-neutral px-2 py-1 text-xs text-neutral-content shadow';

/** A text shown in the floating layer beside the node while it is hovered or focused. */
export const tooltip: Action<HTMLElement, Input> = (node, input) => {
  let opts = read(input);
  let box: HTMLElement | null = null;
  let handle: { destroy?: () => void } | null = null;
  const id = `tooltip-${++counter}`;
  let hovered = false;
  let pinned = false;

  const hide = () => {
    handle?.destroy?.();
    handle = null;
    box = null;
    if (node.getAttribute('aria-describedby') === id) node.removeAttribute('aria-describedby');
  };
  const show = () => {
    if (!opts.text) return hide();
    if (box) {
      box.textContent = opts.text;
      return;
    }
    box = document.createElement('div');
    box.className = TOOLTIP_CLASS;
    box.setAttribute('role', 'tooltip');
    box.id = id;
    if (!node.hasAttribute('aria-describedby')) node.setAttribute('aria-describedby', id);
    box.textContent = opts.text;
    handle = floating(box, {
      anchor: node,
      placement: opts.placement ?? 'top',
      gap: 6,
      dismissible: !!opts.pinOnClick,
      keepOn: [node],
      onClose: () => {
        pinned = false;
        hide();
      },
    }) || null;
  };
  const refresh = () => (hovered || pinned ? show() : hide());

  const enter = () => ((hovered = true), refresh());
  const leave = () => ((hovered = false), refresh());
  const click = () => {
    if (!opts.pinOnClick) return;
    pinned = !pinned;
    refresh();
  };
  node.addEventListener('pointerenter', enter);
  node.addEventListener('pointerleave', leave);
  node.addEventListener('focusin', enter);
  node.addEventListener('focusout', leave);
  node.addEventListener('click', click);

  return {
    update(next) {
      opts = read(next);
      if (box) refresh();
    },
    destroy() {
      hide();
      node.removeEventListener('pointerenter', enter);
      node.removeEventListener('pointerleave', leave);
      node.removeEventListener('focusin', enter);
      node.removeEventListener('focusout', leave);
      node.removeEventListener('click', click);
    },
  };
};
