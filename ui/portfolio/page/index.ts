export { default as SummaryItem } from './SummaryItem.svelte';
export { default as PortfolioOrdersTabs } from './PortfolioOrdersTabs.svelte';
export { default as PagePositionItem } from './PagePositionItem.svelte';
export { portfolioPageTotals, positionsSplit, SPLIT_WIDTH_PX, type PortfolioPageTotals } from './totals';
