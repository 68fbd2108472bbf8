export { searchStocks } from './stockSearch';
export { default as StockSearchPopup } from './StockSearchPopup.svelte';
export { default as TopBarSearch } from './TopBarSearch.svelte';
