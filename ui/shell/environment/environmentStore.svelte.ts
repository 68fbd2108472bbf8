export type SystemTheme = 'dark' | 'light';

export const PREFERS_DARK_QUERY = '(prefers-color-scheme: dark)';

function prefersDark(): boolean {
  return typeof matchMedia === 'function' && matchMedia(PREFERS_DARK_QUERY).matches;
}

/** Facts about the machine the window runs on; the application root keeps them current. */
export class EnvironmentStore {
  online = $state(typeof navigator === 'undefined' ? true : navigator.onLine);
  systemTheme = $state<SystemTheme>(prefersDark() ? 'dark' : 'light');
}

export const environmentStore = new EnvironmentStore();
