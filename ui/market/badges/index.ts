export { default as CompanyBadgeRow } from './CompanyBadgeRow.svelte';
export { default as StockBadges } from './StockBadges.svelte';
export { companyBadges, stockBadges, hasNotations, type Badge, type BadgeAction, type StockBadgeOptions } from './badges';
export { openSpecialNotations, type NotationsCompany } from './notations';
