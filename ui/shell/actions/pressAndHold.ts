import type { Action } from 'svelte/action';

export const HOLD_DELAY_MS = 500;
export const HOLD_REPEAT_MS = 50;

export interface PressAndHoldOptions {
  callback: () => void;
}

/** Repeats a callback: once at once, again after 500 ms, then every 50 ms until stopped. */
export function createHoldRepeater(callback: () => void) {
  let delay: ReturnType<typeof setTimeout> | undefined;
  let repeat: ReturnType<typeof setInterval> | undefined;
  const stop = () => {
    clearTimeout(delay);
    clearInterval(repeat);
    delay = repeat = undefined;
  };
  const start = () => {
    stop();
    callback();
    delay = setTimeout(() => {
      callback();
      repeat = setInterval(callback, HOLD_REPEAT_MS);
    }, HOLD_DELAY_MS);
  };
  return { start, stop };
}

export const pressAndHold: Action<HTMLElement, PressAndHoldOptions> = (node, options) => {
  let opts = options;
  const repeater = createHoldRepeater(() => opts.callback());
  const down = (e: MouseEvent) => {
    if (e.button !== 0) return;
    repeater.start();
  };
  node.addEventListener('mousedown', down);
  node.addEventListener('mouseup', repeater.stop);
  node.addEventListener('mouseleave', repeater.stop);
  return {
    update(next) {
      opts = next;
    },
    destroy() {
      repeater.stop();
      node.removeEventListener('mousedown', down);
      node.removeEventListener('mouseup', repeater.stop);
      node.removeEventListener('mouseleave', repeater.stop);
    },
  };
};
