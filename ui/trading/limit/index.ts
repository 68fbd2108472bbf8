export * from './rules';
export { useTradingLimit, type TradingLimitView, type TradingLimitOptions } from './useTradingLimit';
