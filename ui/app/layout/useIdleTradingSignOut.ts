import { derived, type Readable } from 'svelte/store';
import { sessionStore } from '../../session/sessionStore';
import { onOwnerDestroy } from '../../shell/format/holder';
import { DEFAULT_AUTO_LOGOUT_MINUTES, startIdleTradingSignOut } from '../../shell/keys/idleTradingSignOut';

/**
 * The side bar's idle trading sign-out on this window's session store. `autoLogoutTime` is the trading
 * preference in minutes (a store once the preferences load; 0 or less means never). Made inside a
 * component it stops with it; otherwise call the returned function.
 */
export function useIdleTradingSignOut(autoLogoutTime: Readable<number> | number = DEFAULT_AUTO_LOGOUT_MINUTES): () => void {
  const stop = startIdleTradingSignOut({
    autoLogoutTime,
    hasTradingSession: derived(sessionStore.trade, (t) => t !== null),
    logoutTrade: () => sessionStore.logoutTrade(),
  });
  onOwnerDestroy(stop);
  return stop;
}
