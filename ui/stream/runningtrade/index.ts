export { RunningTradeStore, type RunningTradeCallback } from './RunningTradeStore';
export { runningTradeStore } from './stores';
export {
  useRunningTrade,
  RUNNING_TRADE_BATCH_MS,
  RUNNING_TRADE_SWITCH_MS,
  RUNNING_TRADE_DEFAULT_COUNT,
  type RunningTradeView,
} from './useRunningTrade';
export {
  RUNNING_TRADE_COLUMNS,
  RUNNING_TRADE_ROW_PX,
  runningTradeLayout,
  runningTradeRowCount,
  actionLabel,
  type RunningTradeColumnSpec,
} from './columns';
