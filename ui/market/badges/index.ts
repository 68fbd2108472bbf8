export { default as CompanyBadgeRow } from './CompanyBadgeRow.svelte';
export { companyBadges, stockBadges, hasNotations, type Badge, type BadgeAction, type StockBadgeOptions } from './badges';
export { openSpecialNotations, type NotationsCompany } from './notations';
