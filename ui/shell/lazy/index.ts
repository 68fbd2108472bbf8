import { openModal, type ModalId, type ModalOptions } from '../modal/modalStack';
import Lazy from './Lazy.svelte';
import type { LazyView } from './lazyView';

export { default as Lazy } from './Lazy.svelte';
export { default as WhenNeeded } from './WhenNeeded.svelte';
export { lazyView, isLazyView, type LazyView, type AnyView } from './lazyView';

/** Opens a dialog whose code loads on first use; the dialog's frame shows the wait or the failure. */
export function openLazyModal(view: LazyView, options?: ModalOptions): ModalId {
  return openModal(Lazy, { ...options, view, framed: true });
}
