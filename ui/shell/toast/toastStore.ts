import { get, writable, type Readable } from 'svelte/store';

export type ToastVariant = 'success' | 'info' | 'warning' | 'error';
/** "top-right" is the default stack; any other position (callers use "top") goes to the top centre. */
export type ToastPosition = 'top-right' | 'top' | (string & {});

export const DEFAULT_TOAST_DURATION_MS = 3000;

export interface Toast {
  id: string;
  /** Plain text; it is never interpreted as markup. */
  message: string;
  variant: ToastVariant;
  timeout?: ReturnType<typeof setTimeout>;
}

export interface ToastShowOptions {
  msg: string;
  variant?: ToastVariant;
  /** Milliseconds until the toast goes by itself; 0 or less keeps it until closed. */
  duration?: number;
  position?: ToastPosition;
}

export type ToastOptions = Omit<ToastShowOptions, 'msg' | 'variant'>;

export interface ToastStore {
  show(options: ToastShowOptions): string;
  success(message: unknown, options?: ToastOptions): string;
  info(message: unknown, options?: ToastOptions): string;
  warning(message: unknown, options?: ToastOptions): string;
  error(message: unknown, options?: ToastOptions): string;
}

export interface ToastQueue {
  readonly top: Readable<Toast[]>;
  readonly topRight: Readable<Toast[]>;
  close(id: string): void;
}

function newId(): string {
  return crypto.randomUUID();
}

export function createToasts(): { toastStore: ToastStore; toastQueue: ToastQueue } {
  const top = writable<Toast[]>([]);
  const topRight = writable<Toast[]>([]);

  const close = (id: string) => {
    for (const list of [top, topRight]) {
      const found = get(list).find((t) => t.id === id);
      if (found) {
        clearTimeout(found.timeout);
        list.update((items) => items.filter((t) => t.id !== id));
        return;
      }
    }
  };

  const show = ({ msg, variant = 'info', duration = DEFAULT_TOAST_DURATION_MS, position = 'top-right' }: ToastShowOptions) => {
    const id = newId();
    const toast: Toast = { id, message: String(msg ?? ''), variant };
    if (duration > 0) toast.timeout = setTimeout(() => close(id), duration);
    (position === 'top-right' ? topRight : top).update((items) => [...items, toast]);
    return id;
  };

  const withVariant =
    (variant: ToastVariant) =>
    (message: unknown, options: ToastOptions = {}) =>
      show({ ...options, msg: String(message ?? ''), variant });

  return {
    toastStore: {
      show,
      success: withVariant('success'),
      info: withVariant('info'),
      warning: withVariant('warning'),
      error: withVariant('error'),
    },
    toastQueue: {
      top: { subscribe: top.subscribe },
      topRight: { subscribe: topRight.subscribe },
      close,
    },
  };
}

const windowToasts = createToasts();

/** This window's toasts. */
export const toastStore: ToastStore = windowToasts.toastStore;
export const toastQueue: ToastQueue = windowToasts.toastQueue;
