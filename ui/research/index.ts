export { default as ResearchBrowser } from './ResearchBrowser.svelte';
export { default as ResearchPostList } from './ResearchPostList.svelte';
export { default as ResearchPostView } from './ResearchPostView.svelte';
export { default as EmbedViewerDialog } from './EmbedViewerDialog.svelte';
export { default as FallbackImage } from './FallbackImage.svelte';
export { default as EducationBrowser } from './education/EducationBrowser.svelte';
export * from './researchService';
export { openEmbedViewer, embedViewerView } from './views';
