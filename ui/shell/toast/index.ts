export {
  toastStore,
  toastQueue,
  createToasts,
  DEFAULT_TOAST_DURATION_MS,
  type Toast,
  type ToastOptions,
  type ToastPosition,
  type ToastQueue,
  type ToastShowOptions,
  type ToastStore,
  type ToastVariant,
} from './toastStore';
export { default as ToastHost } from './ToastHost.svelte';
export { default as ToastItem } from './ToastItem.svelte';
