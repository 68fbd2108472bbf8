export { default as CorporateActionList } from './CorporateActionList.svelte';
export { default as CorporateActionView } from './CorporateActionView.svelte';
export { default as CorporateActionDialog } from './CorporateActionDialog.svelte';
export { default as CorporateActionTab } from './CorporateActionTab.svelte';
export * from './corporate';
