export interface WatchVisibilityParams {
  /** Pixels taken off the bottom of the view. */
  offset?: number;
  onVisible?: () => void;
  onInvisible?: () => void;
  /** The element whose scrolling is watched; the window when absent. */
  parent?: HTMLElement | null;
}

/** Whether the element is in the view: its bottom not above the top, its top above the view's lower edge. */
export function isInView(rect: Pick<DOMRect, 'top' | 'bottom'>, offset: number): boolean {
  const viewHeight = Math.max(document.documentElement.clientHeight, window.innerHeight);
  return rect.bottom >= 0 && rect.top < viewHeight - offset;
}

/**
 * Tells when an element scrolls into or out of view. One check when attached and one per scroll of the
 * parent; a state is reported only when it changes. Exactly one scroll listener is held at a time.
 */
export function watchVisibility(node: HTMLElement, params: WatchVisibilityParams = {}) {
  let current = params;
  let reported: boolean | undefined;
  let target: HTMLElement | Window | undefined;

  const check = () => {
    const visible = isInView(node.getBoundingClientRect(), current.offset ?? 0);
    if (visible === reported) return;
    reported = visible;
    if (visible) current.onVisible?.();
    else current.onInvisible?.();
  };

  const listen = () => {
    target = current.parent ?? window;
    target.addEventListener('scroll', check, { passive: true });
  };
  const unlisten = () => {
    target?.removeEventListener('scroll', check);
    target = undefined;
  };

  check();
  listen();
  return {
    update(next: WatchVisibilityParams) {
      unlisten();
      current = next;
      check();
      listen();
    },
    destroy() {
      unlisten();
    },
  };
}
