import { environmentStore, PREFERS_DARK_QUERY } from '../environment/environmentStore.svelte';
import { applyColorFallbacks } from './colors';
import { useThemePalette } from './themePalette';
import { themeStore, type ThemeStore } from './themeStore';

/**
 * Keeps the document element's `data-theme` (resolved theme) and `data-scheme` ("light" or "dark") in step
 * with the theme store, and the oklch fallbacks with the palette. Returns the function that stops it.
 */
export function bindDocumentTheme(root: HTMLElement = document.documentElement, store: ThemeStore = themeStore): () => void {
  const stopName = store.name.subscribe((name) => root.setAttribute('data-theme', name));
  const stopScheme = store.isLight.subscribe((light) => root.setAttribute('data-scheme', light ? 'light' : 'dark'));
  const stopPalette = useThemePalette(store.name).subscribe((palette) => applyColorFallbacks(palette, { root }));
  return () => {
    stopName();
    stopScheme();
    stopPalette();
  };
}

/** Follows the operating system's colour-scheme preference into the environment store. */
export function followSystemColorScheme(): () => void {
  if (typeof matchMedia !== 'function') return () => {};
  const query = matchMedia(PREFERS_DARK_QUERY);
  const update = () => (environmentStore.systemTheme = query.matches ? 'dark' : 'light');
  update();
  query.addEventListener('change', update);
  return () => query.removeEventListener('change', update);
}
