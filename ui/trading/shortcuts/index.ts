export * from './types';
export { applyShortcut, canSubmitShortcut, type ShortcutInputs } from './rules';
export { createShortcutService, shortcutService, type ShortcutService } from './ShortcutService';
export { useShortcuts, createShortcuts, lastUsedShortcut, type ShortcutsView } from './useShortcuts';
export { openShortcutChooser, openShortcutEditor } from './open';
export { default as QuantityShortcutBar } from './QuantityShortcutBar.svelte';
export { default as ShortcutChip } from './ShortcutChip.svelte';
