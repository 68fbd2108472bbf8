import { PREFERS_DARK_QUERY, type EnvironmentStore } from './environmentStore.svelte';

/** Keeps `online` and `systemTheme` current; returns the function that stops following. */
export function followEnvironment(win: Window, env: EnvironmentStore): () => void {
  const onOnline = () => (env.online = true);
  const onOffline = () => (env.online = false);
  win.addEventListener('online', onOnline);
  win.addEventListener('offline', onOffline);
  return () => {
    win.removeEventListener('online', onOnline);
    win.removeEventListener('offline', onOffline);
  };
}

export function followColorScheme(win: Window, env: EnvironmentStore): () => void {
  if (typeof win.matchMedia !== 'function') return () => {};
  const query = win.matchMedia(PREFERS_DARK_QUERY);
  const onChange = (event: MediaQueryListEvent) => (env.systemTheme = event.matches ? 'dark' : 'light');
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

/** The program draws its own context menus; the browser's never shows. */
export function blockBrowserContextMenu(doc: Document): () => void {
  const block = (event: Event) => event.preventDefault();
  doc.addEventListener('contextmenu', block);
  return () => doc.removeEventListener('contextmenu', block);
}

export function announceBuild(doc: Document, log: Pick<Console, 'log'>, buildRev: string, version: string): void {
  log.log('BUILD_REV:', buildRev, version);
  doc.documentElement.setAttribute('data-build-rev', buildRev);
}

export function applyThemeAttributes(doc: Document, name: string, isLight: boolean): void {
  doc.documentElement.setAttribute('data-theme', name);
  doc.documentElement.setAttribute('data-scheme', isLight ? 'light' : 'dark');
}
