export { default as CompanyProfileView } from './CompanyProfileView.svelte';
export { getCompanyProfile, websiteView, type CompanyProfile, type Shareholder, type WebsiteView } from './profile';
