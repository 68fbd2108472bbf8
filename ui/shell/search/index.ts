export { companySearchBus, createCompanySearchBus, type CompanySearchBus, type CompanySearchListener } from './companySearchBus';
export {
  createSearchPopup,
  SEARCH_DEBOUNCE_MS,
  type SearchFunction,
  type SearchPopupController,
  type SearchPopupOptions,
  type SearchPopupState,
} from './searchPopup';
export { createTopBarSearch, type TopBarSearch as TopBarSearchController, type TopBarSearchOptions, type TopBarSearchState } from './topBarSearch';
export { default as SearchPopup } from './SearchPopup.svelte';
