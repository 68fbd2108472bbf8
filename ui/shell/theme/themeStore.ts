import { derived, toStore, type Readable } from 'svelte/store';
import { persistedValue } from '../format/persisted';
import type { SettableHolder } from '../format/holder';
import { environmentStore, type SystemTheme } from '../environment/environmentStore.svelte';
import type { ThemeName } from './palettes';

export const THEME_NAMES = ['light', 'dark', 'black', 'system'] as const;
export type ThemePreference = (typeof THEME_NAMES)[number];

export const THEME_KEY = 'theme';

export function isThemePreference(value: unknown): value is ThemePreference {
  return typeof value === 'string' && (THEME_NAMES as readonly string[]).includes(value);
}

/** A stored name outside the four reads as "dark". */
export function validateTheme(stored: string | undefined): ThemePreference {
  return isThemePreference(stored) ? stored : 'dark';
}

export function resolveTheme(preference: ThemePreference, system: SystemTheme): ThemeName {
  return preference === 'system' ? system : preference;
}

export interface ThemeStore {
  /** The machine-wide preference, "system" included. */
  readonly userTheme: SettableHolder<ThemePreference>;
  setUserTheme(name: ThemePreference): void;
  /** The resolved theme written to `data-theme`. */
  readonly name: Readable<ThemeName> & { readonly value: ThemeName };
  /** Only "light" is light; "black" counts as dark. */
  readonly isLight: Readable<boolean> & { readonly value: boolean };
}

export function createThemeStore(systemTheme: Readable<SystemTheme>, storage?: Storage): ThemeStore {
  const userTheme = persistedValue<ThemePreference>(THEME_KEY, validateTheme, storage);
  const name = derived([userTheme, systemTheme], ([preference, system]) => resolveTheme(preference, system));
  const isLight = derived(name, (resolved) => resolved === 'light');
  const read = <T>(store: Readable<T>): T => {
    let value!: T;
    store.subscribe((v) => (value = v))();
    return value;
  };
  return {
    userTheme,
    setUserTheme(next) {
      if (isThemePreference(next)) userTheme.set(next);
    },
    name: { subscribe: name.subscribe, get value() { return read(name); } },
    isLight: { subscribe: isLight.subscribe, get value() { return read(isLight); } },
  };
}

/** The operating system's light or dark preference, as the application root keeps it current. */
export const systemThemeStore: Readable<SystemTheme> = toStore(() => environmentStore.systemTheme);

export const themeStore: ThemeStore = createThemeStore(systemThemeStore);
