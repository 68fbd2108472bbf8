import type { Action } from 'svelte/action';
import { watchInView } from './inView';

const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * A scrolling box the keyboard can reach: while its content overflows and holds nothing focusable (plain text,
 * figures), the box itself takes a Tab stop, so the arrow keys scroll it. A box whose rows have controls is
 * reached through them and takes no stop of its own.
 */
export const reachableScroll: Action<HTMLElement, boolean | undefined> = (node, enabled = true) => {
  let on = enabled !== false;
  let queued = false;
  // The box is measured after the browser's own layout (a resize observation, delivered once the frame is laid
  // out), never in between: a measure there lays out again what a streamed change has just made dirty, on every
  // frame. Out of view (a widget scrolled off the canvas, whose content is then not drawn at all) it is not
  // measured until it comes back into view.
  let inView = true;
  let stale = false;

  function check() {
    queued = false;
    stale = false;
    const overflows = node.scrollHeight > node.clientHeight + 1 || node.scrollWidth > node.clientWidth + 1;
    const own = [...node.querySelectorAll(FOCUSABLE)].length > 0;
    const want = on && overflows && !own;
    if (want && node.getAttribute('tabindex') !== '0') node.setAttribute('tabindex', '0');
    else if (!want && node.hasAttribute('tabindex')) node.removeAttribute('tabindex');
  }
  // A new observation is reported after the next layout: the way to be called back once it is done.
  const resize = new ResizeObserver(() => {
    if (inView) check();
    else stale = true;
  });
  const schedule = () => {
    if (!inView) {
      stale = true;
      return;
    }
    if (queued) return;
    queued = true;
    resize.unobserve?.(node);
    resize.observe(node);
  };

  resize.observe(node);
  const mutation = new MutationObserver(schedule);
  mutation.observe(node, { childList: true, subtree: true });
  const stopWatchingView = watchInView(node, (shown) => {
    inView = shown;
    if (inView && stale) schedule();
  });
  check();

  return {
    update(next) {
      on = next !== false;
      schedule();
    },
    destroy() {
      resize.disconnect();
      mutation.disconnect();
      stopWatchingView();
    },
  };
};
