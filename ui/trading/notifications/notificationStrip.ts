import { writable, type Readable } from 'svelte/store';

export type NotificationType = 'success' | 'info' | 'warning' | 'error';

export interface NotificationStripItem {
  id: string | number;
  type: NotificationType;
  /** The parts joined with " • "; always shown as text. */
  msg: string;
}

export const NOTIFICATION_MAX = 10;
export const NOTIFICATION_LIFE_MS = 5000;
export const NOTIFICATION_GLOW_MS = 3000;
export const NOTIFICATION_SEPARATOR = ' • ';

type Part = string | number | null | undefined;

export interface NotificationStrip {
  /** Newest first. */
  readonly items: Readable<NotificationStripItem[]>;
  /** Adds an entry unless one with that id is still shown; an empty id takes the next counter number. */
  showWithId(id: string | number | null | undefined, type: NotificationType, ...parts: Part[]): void;
  show(type: NotificationType, ...parts: Part[]): void;
  error(...parts: Part[]): void;
  info(...parts: Part[]): void;
  success(...parts: Part[]): void;
  warning(...parts: Part[]): void;
}

export function createNotificationStrip(): NotificationStrip {
  const items = writable<NotificationStripItem[]>([]);
  let list: NotificationStripItem[] = [];
  const timers = new Map<string | number, ReturnType<typeof setTimeout>>();
  let counter = 0;

  const put = (next: NotificationStripItem[]) => {
    list = next;
    items.set(next);
  };
  const remove = (id: string | number) => {
    clearTimeout(timers.get(id));
    timers.delete(id);
    put(list.filter((item) => item.id !== id));
  };

  const showWithId: NotificationStrip['showWithId'] = (id, type, ...parts) => {
    const key = id === null || id === undefined || id === '' ? ++counter : id;
    if (list.some((item) => item.id === key)) return;
    const msg = parts.map((p) => (p === null || p === undefined ? '' : String(p))).join(NOTIFICATION_SEPARATOR);
    let next = [{ id: key, type, msg }, ...list];
    timers.set(
      key,
      setTimeout(() => remove(key), NOTIFICATION_LIFE_MS),
    );
    while (next.length > NOTIFICATION_MAX) {
      const oldest = next[next.length - 1];
      clearTimeout(timers.get(oldest.id));
      timers.delete(oldest.id);
      next = next.slice(0, -1);
    }
    put(next);
  };
  const show: NotificationStrip['show'] = (type, ...parts) => showWithId(undefined, type, ...parts);

  return {
    items: { subscribe: items.subscribe },
    showWithId,
    show,
    error: (...parts) => show('error', ...parts),
    info: (...parts) => show('info', ...parts),
    success: (...parts) => show('success', ...parts),
    warning: (...parts) => show('warning', ...parts),
  };
}

/** The window's one strip, drawn at the right end of the status bar. */
export const notificationStrip: NotificationStrip = createNotificationStrip();
