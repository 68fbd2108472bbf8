import type { Action } from 'svelte/action';
import { anchorPoint, openContextMenu, type AnchorPosition, type ContextMenuItem } from './contextMenu';

export type ContextMenuTrigger = 'context' | 'dbclick' | (string & {});

export interface AttachContextMenuOptions {
  /** "context" (right button), "dbclick" (double click), anything else a single click. */
  trigger?: ContextMenuTrigger;
  opts: ContextMenuItem[] | (() => ContextMenuItem[]);
  /** Let the event propagate past the node. */
  propagation?: boolean;
  /** Unset or "relative": anchored on the node; anything else: at the pointer. */
  position?: AnchorPosition;
  positionY?: 'bottom' | (string & {});
}

export function triggerEventName(trigger: ContextMenuTrigger | undefined): 'contextmenu' | 'dblclick' | 'click' {
  if (trigger === 'context') return 'contextmenu';
  if (trigger === 'dbclick') return 'dblclick';
  return 'click';
}

export const attachContextMenu: Action<HTMLElement, AttachContextMenuOptions> = (node, options) => {
  let opts = options;
  let eventName = triggerEventName(opts.trigger);

  const handler = (event: Event) => {
    event.preventDefault();
    if (!opts.propagation) event.stopPropagation();
    const items = typeof opts.opts === 'function' ? opts.opts() : opts.opts;
    if (!items || items.length === 0) return;
    const mouse = event as MouseEvent;
    const point = anchorPoint(
      node.getBoundingClientRect(),
      { x: mouse.clientX ?? 0, y: mouse.clientY ?? 0 },
      opts.position,
      opts.positionY,
    );
    openContextMenu(point, items, node);
  };

  node.addEventListener(eventName, handler);
  return {
    update(next) {
      node.removeEventListener(eventName, handler);
      opts = next;
      eventName = triggerEventName(opts.trigger);
      node.addEventListener(eventName, handler);
    },
    destroy() {
      node.removeEventListener(eventName, handler);
    },
  };
};
