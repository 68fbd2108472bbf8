export { default as HistoryPanel } from './HistoryPanel.svelte';
export { default as RealizedGainLossList } from './RealizedGainLossList.svelte';
export { default as CashLedger } from './CashLedger.svelte';
export { default as DoneOrdersList } from './DoneOrdersList.svelte';
export { default as OrderTabs } from './OrderTabs.svelte';
export { transactionAnalyticsService, createTransactionAnalyticsService, type TransactionAnalyticsService } from './transactionAnalyticsService';
export * from './types';
