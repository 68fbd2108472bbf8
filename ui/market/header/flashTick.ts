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

/** Set from a flash until its animation ends: the text shows the base content colour meanwhile. */
export const FLASH_TEXT_ATTRIBUTE = 'data-flash-text';

/** The name of the background animation the stylesheet gives the element now, if it flashes. */
function currentAnimation(node: Element): string | undefined {
  const cls = node.getAttribute('class');
  if (cls !== FLASH_UP_CLASS && cls !== FLASH_DOWN_CLASS) return undefined;
  return `${cls}-bg${node.getAttribute(FLASH_PHASE_ATTRIBUTE) === 'b' ? '-b' : ''}`;
}

/**
 * Flashes the element on each new price with a direction. Each flash also swaps the element's
 * `data-flash` between "a" and "b", whose animations differ only in name, so the same direction twice in a
 * row restarts the animation without reading the layout back (under a busy stream a forced layout per
 * price costs whole frames). The element's own class is replaced: give it none.
 */
export function flash(node: HTMLElement, tickUp: boolean | undefined | null): void {
  if (tickUp !== true && tickUp !== false) return;
  const cls = tickUp ? FLASH_UP_CLASS : FLASH_DOWN_CLASS;
  if (node.getAttribute('class') !== cls) node.setAttribute('class', cls);
  node.setAttribute(FLASH_PHASE_ATTRIBUTE, node.getAttribute(FLASH_PHASE_ATTRIBUTE) === 'a' ? 'b' : 'a');
  // Left in place while flashes follow one another, so the block's text is restyled once, not per flash.
  if (!node.hasAttribute(FLASH_TEXT_ATTRIBUTE)) node.setAttribute(FLASH_TEXT_ATTRIBUTE, '');
}

/**
 * The end (or cancellation) of a background animation on the element: the text takes its own colour again,
 * unless the animation was one a newer flash already replaced, or a descendant's.
 */
export function flashEnded(node: HTMLElement, event: Pick<AnimationEvent, 'target' | 'animationName'>): void {
  if (event.target !== node || event.animationName !== currentAnimation(node)) return;
  node.removeAttribute(FLASH_TEXT_ATTRIBUTE);
}

export const flashTick: Action<HTMLElement, FlashTickParams> = (node, params) => {
  let last = params;
  const ended = (e: AnimationEvent) => flashEnded(node, e);
  node.addEventListener('animationend', ended);
  // Hidden or taken out of the page in the middle of a flash, the animation is cancelled instead.
  node.addEventListener('animationcancel', ended);
  return {
    update(next) {
      if (next.price === last?.price && next.tickUp === last?.tickUp) return;
      last = next;
      flash(node, next.tickUp);
    },
    destroy() {
      node.removeEventListener('animationend', ended);
      node.removeEventListener('animationcancel', ended);
    },
  };
};
