import { WINDOW_PRESETS, windowKindOf, type WindowKind, type WindowOptions } from './routes';

export interface WindowChoice {
  label: WindowKind;
  opts: WindowOptions;
}

export interface SwitchOptions extends Partial<WindowOptions> {
  url: string;
}

/** What the window logic needs of the host; the real one calls host commands. */
export interface WindowHost {
  /** Resolves once the window exists; rejects when the host refuses (label in use, command refused). */
  createWindow(options: SwitchOptions & { label: string }): Promise<unknown>;
  closeCurrentWindow(): Promise<unknown>;
}

/**
 * Which host window a navigation belongs in, or nothing when the current window shows it.
 * `addressPath` is the path this window was opened at, not the router's current path.
 */
export function windowForPath(
  path: string,
  context: { inHost: boolean; addressPath: string },
): WindowChoice | undefined {
  if (!context.inHost) return undefined;
  const target = windowKindOf(path);
  if (!target) return undefined;
  const own = windowKindOf(context.addressPath === '' ? '/' : context.addressPath);
  if (target === own) return undefined;
  return { label: target, opts: { ...WINDOW_PRESETS[target] } };
}

/**
 * Opens the new window first and closes this one only once the host confirms it, so the
 * application is never left without a window. A refusal leaves the user where they are.
 */
export async function switchWindowWith(host: WindowHost, label: string, options: SwitchOptions): Promise<boolean> {
  try {
    await host.createWindow({ ...options, label });
  } catch {
    return false;
  }
  try {
    await host.closeCurrentWindow();
  } catch {
    // The new window exists; a failed close only leaves an extra window.
  }
  return true;
}

/** What taking the hand-over needs of the page: its address, a history replace and the window's storage. */
export interface HandoverPage {
  readonly href: string;
  replaceAddress(url: string): void;
  storedToken(): string | null;
  storeToken(token: string): void;
}

/**
 * Takes the trading refresh token handed over in the address ("?trade=", see `newMainWindowRequest`) once,
 * at load: it goes into the window's session storage, unless that holds one already, and leaves the address
 * through a history replace. Left in the address it would come back with every reload, also after a trading
 * sign-out, and unlock trading without the PIN. Answers the address without it.
 */
export function takeTradeHandover(page: HandoverPage): string {
  const url = new URL(page.href);
  if (!url.searchParams.has('trade')) return page.href;
  const token = url.searchParams.get('trade') ?? '';
  url.searchParams.delete('trade');
  if (token && !page.storedToken()) page.storeToken(token);
  page.replaceAddress(url.pathname + url.search + url.hash);
  return url.href;
}

export function newMainWindowRequest(tradeRefreshToken: string | null | undefined, now: number): SwitchOptions & { label: string } {
  return {
    ...WINDOW_PRESETS.main,
    maximized: false,
    label: `main-${now}`,
    // The token is opaque text from the back end; encode it so it survives as one query value.
    url: `/?trade=${encodeURIComponent(tradeRefreshToken ?? '')}`,
  };
}

export async function openNewMainWindowWith(
  host: WindowHost,
  tradeRefreshToken: string | null | undefined,
  now: number = Date.now(),
  log: Pick<Console, 'log' | 'error'> = console,
): Promise<boolean> {
  try {
    await host.createWindow(newMainWindowRequest(tradeRefreshToken, now));
    log.log('Window opened successfully!');
    return true;
  } catch (error) {
    log.error('Failed to open window:', error);
    return false;
  }
}
