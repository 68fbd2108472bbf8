import type { Action } from 'svelte/action';
import type { Readable } from 'svelte/store';

/** The class that hides a money figure behind a row of dots (the stylesheet draws it). */
export const MASKED_CLASS = 'masked-amount-gradient';

export interface MaskingRegistry {
  /** Put on every node whose text is a money figure to hide while amounts are hidden. */
  readonly maskedAmount: Action<HTMLElement>;
  /** Nodes drawn now (for tests and diagnostics). */
  readonly size: () => number;
}

/**
 * One set of maskable nodes for the page and one subscription to the preference, started with the first
 * node: a change walks the set once, and a node drawn later takes the current state when attached.
 */
export function createMaskingRegistry(hidden: Readable<boolean>): MaskingRegistry {
  const nodes = new Set<HTMLElement>();
  let hide = false;
  let following = false;

  const apply = (node: HTMLElement) => node.classList.toggle(MASKED_CLASS, hide);

  const follow = () => {
    if (following) return;
    following = true;
    // Kept for the page's life: the preference outlives every view that shows a figure.
    hidden.subscribe((value) => {
      hide = !!value;
      for (const node of nodes) apply(node);
    });
  };

  const maskedAmount: Action<HTMLElement> = (node) => {
    follow();
    nodes.add(node);
    node.dataset.masked = '';
    apply(node);
    // A view that rewrites the node's classes (a price turning from red to green) would drop the mask.
    const observer = typeof MutationObserver === 'undefined' ? undefined : new MutationObserver(() => {
      if (node.classList.contains(MASKED_CLASS) !== hide) apply(node);
    });
    observer?.observe(node, { attributes: true, attributeFilter: ['class'] });
    return {
      destroy() {
        observer?.disconnect();
        nodes.delete(node);
      },
    };
  };

  return { maskedAmount, size: () => nodes.size };
}

/** "+" before a positive signed figure; negatives carry the "-" of the formatter. */
export function signed(value: number, format: (n: number) => string): string {
  return value > 0 ? `+${format(value)}` : format(value);
}
