import { autoUpdate } from '@floating-ui/dom';
import type { Action } from 'svelte/action';
import { floatingZ, originOf, register } from './layer';
import { anchorElement, placeFloating, referenceOf, type FloatingAnchor, type PlaceOptions } from './place';

export interface FloatingOptions extends PlaceOptions {
  /** What the box stands beside. */
  anchor: FloatingAnchor | null | undefined;
  /** For a point anchor: the element it was opened from (decides the dialog it belongs to). */
  origin?: Element | null;
  /** Called on a press outside, on Escape, and when the dialog it was opened from closes. */
  onClose?: () => void;
  /** Presses on these do not close it (its trigger). */
  keepOn?: Array<Element | null | undefined>;
  /** False for a box that neither presses nor Escape close (a tooltip). */
  dismissible?: boolean;
  /** False for a box that Escape leaves open (a typeahead, which its field closes). */
  escape?: boolean;
  /** Follow the anchor while it moves or the window changes (default true). */
  follow?: boolean;
  /** Close instead on any scroll outside the box and on a window resize (a help popover). */
  closeOnMove?: boolean;
}

/**
 * Draws the node in the window's floating layer beside its anchor. Put it on the only top-level element
 * of its block (`{#if open}<div use:floating={...}>`): the node leaves its place in the markup.
 */
export const floating: Action<HTMLElement, FloatingOptions> = (node, initial) => {
  let opts = initial;
  const from = (opts.anchor && anchorElement(opts.anchor)) ?? opts.origin ?? null;
  const origin = originOf(from);
  node.style.position = 'fixed';
  node.style.left = '0px';
  node.style.top = '0px';
  node.style.zIndex = String(floatingZ(origin.owner));
  node.setAttribute('data-floating', '');
  origin.container.appendChild(node);

  let alive = true;
  const place = () => {
    const anchor = opts.anchor;
    // An anchor taken out of the page keeps the box where it was.
    if (!anchor || anchorElement(anchor)?.isConnected === false) return;
    void placeFloating(anchor, node, opts).then(({ x, y, placement }) => {
      if (!alive) return;
      node.style.left = `${x}px`;
      node.style.top = `${y}px`;
      node.setAttribute('data-placement', placement);
    });
  };
  let stopFollowing: (() => void) | null = null;
  const start = () => {
    stopFollowing?.();
    stopFollowing = null;
    const anchor = opts.anchor;
    if (!anchor) return;
    if (opts.follow === false) place();
    else stopFollowing = autoUpdate(referenceOf(anchor), node, place);
  };
  start();

  const unregister = register({
    node,
    owner: origin.owner,
    parent: origin.parent,
    close: () => opts.onClose?.(),
    keepOn: () => opts.keepOn ?? [],
    dismissible: opts.dismissible !== false && !!opts.onClose,
    escape: opts.escape !== false,
  });

  const onMove = (e: Event) => {
    if (opts.closeOnMove && !(e.target instanceof Node && node.contains(e.target))) opts.onClose?.();
  };
  // Scroll events do not bubble: listened for on the way down.
  if (opts.closeOnMove) {
    window.addEventListener('scroll', onMove, { capture: true, passive: true });
    window.addEventListener('resize', onMove);
  }

  return {
    update(next) {
      const moved = next.anchor !== opts.anchor || next.placement !== opts.placement || next.gap !== opts.gap;
      opts = next;
      if (moved) start();
    },
    destroy() {
      alive = false;
      window.removeEventListener('scroll', onMove, { capture: true });
      window.removeEventListener('resize', onMove);
      stopFollowing?.();
      unregister();
      node.remove();
    },
  };
};
