export { default as TradeBookPanel } from './TradeBookPanel.svelte';
export { default as TradeBookChart } from './TradeBookChart.svelte';
export { default as CompanyTradePanel } from './CompanyTradePanel.svelte';
export * from './tradeBookPanel';
