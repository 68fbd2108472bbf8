import { inHost } from '../host';
import { TRADE_REFRESH_TOKEN_KEY } from '../config';
import { reloadAfterPendingWork } from '../lifecycle';
import { hostWindows } from './hostWindows';
import { Router } from './router.svelte';
import { openNewMainWindowWith, switchWindowWith, takeTradeHandover, type SwitchOptions } from './windows';

export { Router, type GotoOptions, type RouterEnvironment } from './router.svelte';
export { ROUTE_WINDOWS, WINDOW_PRESETS, matchRoute, windowKindOf, type Route, type PlainRoute, type LayoutRoute, type View, type WindowKind, type WindowOptions } from './routes';
export { windowForPath, type WindowChoice, type SwitchOptions, type WindowHost } from './windows';
export { allWindowLabels, closeOtherWindows } from './hostWindows';

function addressAfterTradeHandover(): string {
  if (typeof location === 'undefined') return '/';
  return takeTradeHandover({
    href: location.href,
    replaceAddress: (url) => {
      try {
        history.replaceState(history.state, '', url);
      } catch {
        // The router below never sees the token either way.
      }
    },
    storedToken: () => {
      try {
        return sessionStorage.getItem(TRADE_REFRESH_TOKEN_KEY);
      } catch {
        return null;
      }
    },
    storeToken: (token) => {
      try {
        sessionStorage.setItem(TRADE_REFRESH_TOKEN_KEY, token);
      } catch {
        /* storage refused: this window asks for the PIN */
      }
    },
  });
}

/**
 * This window's router; created when the script loads, from the address the window was opened at, once a
 * trading token handed over in it has been taken out.
 */
export const router = new Router({
  initialUrl: addressAfterTradeHandover(),
  inHost,
  host: hostWindows,
  reload: () => void reloadAfterPendingWork(),
});

export function switchWindow(label: string, options: SwitchOptions): Promise<boolean> {
  return switchWindowWith(hostWindows, label, options);
}

/** The title bar's extra main window; trading stays unlocked there through the handed-over token. */
export function openNewMainWindow(): Promise<boolean> {
  let token: string | null = null;
  try {
    token = sessionStorage.getItem(TRADE_REFRESH_TOKEN_KEY);
  } catch {
    token = null;
  }
  return openNewMainWindowWith(hostWindows, token);
}
