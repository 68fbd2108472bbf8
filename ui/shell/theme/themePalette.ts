import { readable, type Readable } from 'svelte/store';
import { useDebouncedValue } from '../format/debounce';
import { THEME_PALETTES, type ThemeName, type ThemePalette } from './palettes';
import { themeStore } from './themeStore';

/** Charts repaint only once the theme has stayed put this long. */
export const PALETTE_DELAY_MS = 300;

/**
 * The hex palette of the resolved theme, following a theme change after 300 ms of quiet. Starts following
 * with its first reader and stops with its last.
 */
export function useThemePalette(
  themeName: Readable<ThemeName> & { readonly value: ThemeName } = themeStore.name,
): Readable<ThemePalette> & { readonly data: ThemePalette } {
  let data = THEME_PALETTES[themeName.value];
  const store = readable(data, (set) => {
    const debounced = useDebouncedValue<ThemeName>(themeName.value, PALETTE_DELAY_MS);
    data = THEME_PALETTES[themeName.value];
    set(data);
    const stopFollowing = themeName.subscribe((name) => {
      if (name !== debounced.value.value) debounced.value.set(name);
    });
    const stopCopying = debounced.debounceValue.subscribe((name) => set((data = THEME_PALETTES[name])));
    return () => {
      stopFollowing();
      stopCopying();
      debounced.destroy();
    };
  });
  return {
    subscribe: store.subscribe,
    get data() {
      return data;
    },
  };
}
