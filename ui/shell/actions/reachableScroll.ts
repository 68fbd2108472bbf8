import type { Action } from 'svelte/action';

const FOCUSABLE = 'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * A scrolling box the keyboard can reach: while its content overflows and holds nothing focusable (plain text,
 * figures), the box itself takes a Tab stop, so the arrow keys scroll it. A box whose rows have controls is
 * reached through them and takes no stop of its own.
 */
export const reachableScroll: Action<HTMLElement, boolean | undefined> = (node, enabled = true) => {
  let on = enabled !== false;
  let queued = false;

  function check() {
    queued = false;
    const overflows = node.scrollHeight > node.clientHeight + 1 || node.scrollWidth > node.clientWidth + 1;
    const own = [...node.querySelectorAll(FOCUSABLE)].length > 0;
    const want = on && overflows && !own;
    if (want && node.getAttribute('tabindex') !== '0') node.setAttribute('tabindex', '0');
    else if (!want && node.hasAttribute('tabindex')) node.removeAttribute('tabindex');
  }
  const schedule = () => {
    if (queued) return;
    queued = true;
    requestAnimationFrame(check);
  };

  const resize = new ResizeObserver(schedule);
  resize.observe(node);
  const mutation = new MutationObserver(schedule);
  mutation.observe(node, { childList: true, subtree: true });
  check();

  return {
    update(next) {
      on = next !== false;
      schedule();
    },
    destroy() {
      resize.disconnect();
      mutation.disconnect();
    },
  };
};
