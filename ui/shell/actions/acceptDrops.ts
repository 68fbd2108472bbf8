import type { Action } from 'svelte/action';
import { installDropGuard } from './dropGuard';

export interface AcceptDropsOptions {
  mimeType?: string;
  onEnter?: (e: DragEvent) => void;
  onLeave?: (e: DragEvent) => void;
  onDrop?: (data: string, e: DragEvent) => void;
  onDropOutside?: (data: string, e: DragEvent) => void;
}

export const acceptDrops: Action<HTMLElement, AcceptDropsOptions | undefined> = (node, options = {}) => {
  installDropGuard(node.ownerDocument);
  let opts = options;
  // Counting enters and leaves keeps nested children from flickering the hover state.
  let depth = 0;
  const dataOf = (e: DragEvent) => e.dataTransfer?.getData(opts.mimeType ?? 'text/plain') ?? '';

  const enter = (e: DragEvent) => {
    if (!opts.onEnter && !opts.onLeave) return;
    e.preventDefault();
    depth += 1;
    if (depth === 1) opts.onEnter?.(e);
  };
  const leave = (e: DragEvent) => {
    if (!opts.onEnter && !opts.onLeave) return;
    e.preventDefault();
    if (depth === 0) return;
    depth -= 1;
    if (depth === 0) opts.onLeave?.(e);
  };
  const drop = (e: DragEvent) => {
    depth = 0;
    e.preventDefault();
    opts.onDrop?.(dataOf(e), e);
  };
  const dropOutside = (e: DragEvent) => {
    if (!opts.onDropOutside) return;
    const target = e.target as Node | null;
    if (target && node.contains(target)) return;
    opts.onDropOutside(dataOf(e), e);
  };

  node.addEventListener('dragenter', enter);
  node.addEventListener('dragleave', leave);
  node.addEventListener('drop', drop);
  node.ownerDocument.addEventListener('drop', dropOutside);
  return {
    update(next = {}) {
      opts = next;
    },
    destroy() {
      node.removeEventListener('dragenter', enter);
      node.removeEventListener('dragleave', leave);
      node.removeEventListener('drop', drop);
      node.ownerDocument.removeEventListener('drop', dropOutside);
    },
  };
};
