export { default as CompanyWindow } from './CompanyWindow.svelte';
export { default as CompanyOrderTab } from './CompanyOrderTab.svelte';
export * from './companyWindow';
