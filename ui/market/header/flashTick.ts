import type { Action } from 'svelte/action';

export interface FlashTickParams {
  price: unknown;
  /** True: the price went up; false: down; anything else: no flash. */
  tickUp: boolean | undefined | null;
}

export const FLASH_UP_CLASS = 'tick-flash-up';
export const FLASH_DOWN_CLASS = 'tick-flash-down';

/**
 * Flashes the element on each new price with a direction. The class is cleared and the layout forced first,
 * so the same direction twice in a row restarts the animation. The element's own class is replaced: give it
 * none.
 */
export function flash(node: HTMLElement, tickUp: boolean | undefined | null): void {
  if (tickUp !== true && tickUp !== false) return;
  node.removeAttribute('class');
  void node.offsetWidth;
  node.setAttribute('class', tickUp ? FLASH_UP_CLASS : FLASH_DOWN_CLASS);
}

export const flashTick: Action<HTMLElement, FlashTickParams> = (node, params) => {
  let last = params;
  return {
    update(next) {
      if (next.price === last?.price && next.tickUp === last?.tickUp) return;
      last = next;
      flash(node, next.tickUp);
    },
  };
};
