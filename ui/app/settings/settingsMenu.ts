import { lazyView, type LazyView } from '../../shell/lazy/lazyView';
import { CONTACT_INFO } from '../../shell/config';
import { openExternal } from '../../shell/host';
import { ABOUT_SETTINGS_PAGE } from '../../about';

export type SettingsEntryKey = 'account' | 'general' | 'trading' | 'faq' | 'contact' | 'about';
export type SettingsIcon = 'user' | 'settings' | 'candlestick' | 'question' | 'support' | 'info';

export interface SettingsMenuEntry {
  key: SettingsEntryKey;
  label: string;
  icon: SettingsIcon;
  /** The page shown on the right; an entry with an `action` has none. Missing while the page is not built. */
  view?: LazyView;
  /** Runs instead of selecting the entry. */
  action?: () => void;
}

// The trading preferences page is built apart; wire it here once it exists:
//   lazyView(() => import('../../trading/preferences/TradingPreferencesPage.svelte'))
const TRADING_PREFERENCES_PAGE: LazyView | undefined = lazyView(() => import('../../trading/preferences/TradingPreferencesPage.svelte'));
const ABOUT_PAGE: LazyView | undefined = ABOUT_SETTINGS_PAGE;

export const settingsMenu: readonly SettingsMenuEntry[] = [
  { key: 'account', label: 'Account', icon: 'user', view: lazyView(() => import('../../session/account/AccountPage.svelte')) },
  { key: 'general', label: 'General', icon: 'settings', view: lazyView(() => import('../../shell/theme/GeneralSettingsPage.svelte')) },
  { key: 'trading', label: 'Trading Preferences', icon: 'candlestick', view: TRADING_PREFERENCES_PAGE },
  { key: 'faq', label: 'FAQs', icon: 'question', action: () => openExternal(CONTACT_INFO.FAQ_URL) },
  { key: 'contact', label: 'Contact Us', icon: 'support', view: lazyView(() => import('./ContactPage.svelte')) },
  { key: 'about', label: 'About', icon: 'info', view: ABOUT_PAGE },
];

export interface SettingsMenuState {
  selected: SettingsEntryKey;
  /** Every page receives it; a change sends a page back to its first screen. */
  count: number;
}

export const INITIAL_MENU_STATE: SettingsMenuState = { selected: 'account', count: 1 };

/**
 * A click on a menu entry: the counter always grows; another entry runs its action (the selection stays)
 * or is selected. Clicking the selected entry again therefore only sends its page back to the start.
 */
export function clickMenuEntry(state: SettingsMenuState, entry: SettingsMenuEntry): { state: SettingsMenuState; run?: () => void } {
  const count = state.count + 1;
  if (entry.key === state.selected) return { state: { ...state, count } };
  if (entry.action) return { state: { ...state, count }, run: entry.action };
  return { state: { selected: entry.key, count } };
}
