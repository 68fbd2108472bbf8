export { busy, setBusy } from './busy';
export { default as BusyOverlay } from './BusyOverlay.svelte';
