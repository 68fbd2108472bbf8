export { ENTRY_FORM_TAGS, postOrder, type OrderPoster, type PostRequest, type PostOutcome } from './orderEntry';
export { blocksSharia, SHARIA_TEXTS } from './sharia';
export { labelValuePair } from './labelValuePair';
export { default as OrderForm } from './OrderForm.svelte';
export { default as OrderConfirmDialog } from './OrderConfirmDialog.svelte';
export { default as ShariaGuard } from './ShariaGuard.svelte';
export { default as LabelValueRow } from './LabelValueRow.svelte';
