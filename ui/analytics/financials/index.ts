export { default as FinancialsPanel } from './FinancialsPanel.svelte';
export { default as FinancialsTab } from './FinancialsTab.svelte';
export { default as StatementTable } from './StatementTable.svelte';
export * from './financials';
