export { default as NewsList } from './NewsList.svelte';
export { default as NewsItem } from './NewsItem.svelte';
export { default as NewsDetailDialog } from './NewsDetailDialog.svelte';
export { default as CompanyNewsList } from './CompanyNewsList.svelte';
export { default as CompanyNewsTab } from './CompanyNewsTab.svelte';
export { watchVisibility, type WatchVisibilityParams } from './watchVisibility';
export * from './feed';
export { feedPager, feedPages } from './feedPager';
