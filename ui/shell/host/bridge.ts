/** What the host puts on the page's global object before the UI's script runs. */
export interface HostBridge {
  readonly windowLabel: string;
  readonly webviewLabel: string;
  invoke(cmd: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
  transformCallback(fn: (payload: any) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

export interface OsFacts {
  readonly eol: string;
  readonly os_type: string;
  readonly platform: string;
  readonly family: string;
  readonly version: string;
  readonly arch: string;
  readonly exe_extension: string;
}

declare global {
  interface Window {
    __VANTREL_IN_HOST__?: boolean;
    __VANTREL_HOST__?: HostBridge;
    __VANTREL_OS__?: OsFacts;
  }
}

/** Text of the rejection when there is no host to ask (a plain browser tab). */
export const NO_HOST_ERROR = 'Host bridge unavailable';

/** True exactly when the page runs inside the desktop host. */
export function inHost(): boolean {
  return typeof window !== 'undefined' && window.__VANTREL_IN_HOST__ === true;
}

export function hostBridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__VANTREL_HOST__;
}

function requireBridge(): HostBridge {
  const bridge = hostBridge();
  if (!bridge) throw new Error(NO_HOST_ERROR);
  return bridge;
}

/**
 * Calls a host command with JSON arguments (or raw bytes with headers). A command the host's permission
 * tables refuse rejects with the host's text, e.g. "Command plugin:fs|read_file not allowed by ACL".
 */
export function invokeHost<T = unknown>(
  cmd: string,
  args: Record<string, unknown> | ArrayBuffer | Uint8Array = {},
  options?: { headers?: Record<string, string> },
): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject(NO_HOST_ERROR);
  try {
    return bridge.invoke(cmd, args, options) as Promise<T>;
  } catch (err) {
    return Promise.reject(err);
  }
}

/** Registers a callback the host refers to by number (event handlers, channels). */
export function registerCallback<P = unknown>(fn: (payload: P) => void, once = false): number {
  return requireBridge().transformCallback(fn, once);
}

export function unregisterCallback(id: number): void {
  hostBridge()?.unregisterCallback(id);
}

/** Labels of this page's window and web view ("main" when the host did not say). */
export function currentWindowLabel(): string {
  return hostBridge()?.windowLabel ?? 'main';
}

export function currentWebviewLabel(): string {
  return hostBridge()?.webviewLabel ?? currentWindowLabel();
}

/** Operating-system facts injected by the host; undefined in a plain browser. */
export function osFacts(): OsFacts | undefined {
  return typeof window === 'undefined' ? undefined : window.__VANTREL_OS__;
}
