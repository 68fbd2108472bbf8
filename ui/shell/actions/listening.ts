import type { Action } from 'svelte/action';

export type Listener = [target: EventTarget, type: string, handler: (event: Event) => void];

/**
 * An action that listens while its node is mounted. `bind` names the listeners once, reading the action's
 * parameter through `param` at each event, so a changed parameter takes effect without binding again.
 * `onDestroy` runs with the last parameter once the listeners are gone.
 */
export function listening<P>(bind: (node: HTMLElement, param: () => P) => Listener[], onDestroy?: (param: P) => void): Action<HTMLElement, P> {
  const action = (node: HTMLElement, param: P) => {
    let current = param;
    const listeners = bind(node, () => current);
    for (const [target, type, handler] of listeners) target.addEventListener(type, handler);
    return {
      update(next: P) {
        current = next;
      },
      destroy() {
        for (const [target, type, handler] of listeners) target.removeEventListener(type, handler);
        onDestroy?.(current);
      },
    };
  };
  return action as Action<HTMLElement, P>;
}
