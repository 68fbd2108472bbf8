import type { Action } from 'svelte/action';

export interface FlashTickParams {
  price: unknown;
  /** True: the price went up; false: down; anything else: no flash. */
  tickUp: boolean | undefined | null;
}

export const FLASH_UP_CLASS = 'tick-flash-up';
export const FLASH_DOWN_CLASS = 'tick-flash-down';

/** Alternates on each flash; the stylesheet names the animation after it. */
export const FLASH_PHASE_ATTRIBUTE = 'data-flash';

/**
 * Flashes the element on each new price with a direction. Each flash also swaps the element's
 * `data-flash` between "a" and "b", whose animations differ only in name, so the same direction twice in a
 * row restarts the animation without reading the layout back (under a busy stream a forced layout per
 * price costs whole frames). The element's own class is replaced: give it none.
 */
export function flash(node: HTMLElement, tickUp: boolean | undefined | null): void {
  if (tickUp !== true && tickUp !== false) return;
  node.removeAttribute('class');
  node.setAttribute(FLASH_PHASE_ATTRIBUTE, node.getAttribute(FLASH_PHASE_ATTRIBUTE) === 'a' ? 'b' : 'a');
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
