import { currentWebviewLabel, currentWindowLabel, invokeHost, registerCallback, unregisterCallback } from './bridge';

export interface WebviewWindowOptions {
  label: string;
  url: string;
  title?: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  maximized?: boolean;
  decorations?: boolean;
  resizable?: boolean;
  dragDropEnabled?: boolean;
}

export interface Monitor {
  name: string | null;
  scaleFactor: number;
  position: { x: number; y: number };
  size: { width: number; height: number };
}

export interface WindowPosition {
  x: number;
  y: number;
}

export const WINDOW_MOVED_EVENT = 'host://move';

/** Resolves once the window exists; rejects e.g. when the label is already in use. */
export function createWebviewWindow(options: WebviewWindowOptions): Promise<unknown> {
  return invokeHost('plugin:webview|create_webview_window', { options });
}

export function closeWindow(label = currentWindowLabel()): Promise<unknown> {
  return invokeHost('plugin:window|close', { label });
}

export function minimizeWindow(label = currentWindowLabel()): Promise<unknown> {
  return invokeHost('plugin:window|minimize', { label });
}

export function toggleMaximizeWindow(label = currentWindowLabel()): Promise<unknown> {
  return invokeHost('plugin:window|toggle_maximize', { label });
}

/** The monitor the current window is on, or null when the host knows none. */
export async function currentMonitor(): Promise<Monitor | null> {
  return (await invokeHost<Monitor | null>('plugin:window|current_monitor')) ?? null;
}

/**
 * Follows an event the host or another window sends to the current window; resolves with the function
 * that stops following. The host calls the handler with {event, id, payload}; it gets the payload.
 */
export async function listenWindowEvent<P>(event: string, handler: (payload: P) => void): Promise<() => void> {
  const callback = registerCallback<{ payload: P }>((message) => handler(message?.payload));
  let eventId: number;
  try {
    eventId = await invokeHost<number>('plugin:event|listen', {
      event,
      target: { kind: 'Window', label: currentWindowLabel() },
      handler: callback,
    });
  } catch (err) {
    unregisterCallback(callback);
    throw err;
  }
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    unregisterCallback(callback);
    invokeHost('plugin:event|unlisten', { event, eventId }).catch(() => {});
  };
}

/** Sends an event to the pages of one window (those following it with `listenWindowEvent`). */
export function emitToWindow(label: string, event: string, payload: unknown): Promise<unknown> {
  return invokeHost('plugin:event|emit_to', { target: { kind: 'Window', label }, event, payload });
}

/** Follows moves of the current window; the position is in physical pixels. */
export function listenWindowMoved(handler: (position: WindowPosition) => void): Promise<() => void> {
  return listenWindowEvent(WINDOW_MOVED_EVENT, handler);
}

/** Scales the whole page of a web view; 1 is 100 %. */
export function setWebviewZoom(value: number, label = currentWebviewLabel()): Promise<unknown> {
  return invokeHost('plugin:webview|set_webview_zoom', { label, value });
}

/** Asks the host to open a link in the system browser. */
export function openUrl(url: string): Promise<unknown> {
  return invokeHost('plugin:opener|open_url', { url });
}
