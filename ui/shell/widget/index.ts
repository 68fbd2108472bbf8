export { RELOAD_PAUSE_MS, ReloadPause, WidgetWiring, takeChoice, type ChoiceRule, type WidgetWiringOptions } from './widgetWiring.svelte';
