export { hasModifier, type ModifierName } from './modifiers';
export { bindShortcut, runShortcut, type ShortcutOptions, type ShortcutParam } from './bindShortcut';
export { runKeyboardShortcut, type KeyboardShortcutOptions } from './keyboardShortcut';
export { isBeneathDialog } from './dialogGate';
export { runLayerKey, layerKeydown, CONFIRM_KEYS, type LayerKeyHandler, type LayerKeyOptions, type LayerKeydownParam } from './layerKeys';
export { claimEscapeRelease, escapeReleaseClaimed } from './escapeRelease';
export { escapeField, type EscapeFieldParam } from './escapeField';
export { default as KeyboardShortcut } from './KeyboardShortcut.svelte';
export {
  createIdleDetector,
  useIdleDetector,
  countingPeriodMs,
  IDLE_ACTIVITY_EVENTS,
  type IdleDetector,
  type IdleUnit,
} from './idleDetector';
export {
  startIdleTradingSignOut,
  DEFAULT_AUTO_LOGOUT_MINUTES,
  IDLE_TITLE,
  IDLE_BODY,
  type IdleTradingSignOutOptions,
} from './idleTradingSignOut';
