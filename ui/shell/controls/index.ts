export { default as Icon } from './Icon.svelte';
export { default as Button } from './Button.svelte';
export { default as FormControl } from './FormControl.svelte';
export { default as SettingsRow } from './SettingsRow.svelte';
export { default as EmptyState } from './EmptyState.svelte';
export { default as ErrorWithRetry } from './ErrorWithRetry.svelte';
export { default as RoleGate } from './RoleGate.svelte';
export { default as TradeLoginGuard } from './TradeLoginGuard.svelte';
export { default as Skeleton } from './Skeleton.svelte';
export { default as Avatar } from './Avatar.svelte';
export { default as ScrollArea } from './ScrollArea.svelte';
export { default as VirtualList } from './VirtualList.svelte';
export { default as PageRetry } from './PageRetry.svelte';
export { default as TabStrip } from './TabStrip.svelte';
export { default as TabBar } from './TabBar.svelte';
export { default as Dropdown } from './Dropdown.svelte';
export { default as NumberStepper } from './NumberStepper.svelte';
export { default as UploadFileDialog } from './UploadFileDialog.svelte';
export { default as LoadingAnimation } from './LoadingAnimation.svelte';
export { default as DateRangePicker } from './DateRangePicker.svelte';
export { default as SearchSelect } from './SearchSelect.svelte';
export { isoDate, localDate, lastWorkingDay, presetRange, type DateRangePreset } from './dateRange';
export { FILE_TYPE_ACCEPT, type FileType } from './upload';
export type { TabOption, TabVariant } from './tabs';
export { uniqueKeys, type ListScroll } from './virtualList';
export type { StepSize } from './numberStepper';
export {
  connectSessionGate,
  hasTradingSession,
  requestTradeLogin,
  tradeLoginRunning,
  userPrivileges,
  type SessionGateSource,
} from './sessionGate';
