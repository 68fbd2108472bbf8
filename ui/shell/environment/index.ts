export { environmentStore, EnvironmentStore, PREFERS_DARK_QUERY, type SystemTheme } from './environmentStore.svelte';
