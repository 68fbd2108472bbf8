import type { EnvironmentStore } from '../../shell/environment/environmentStore.svelte';

/** Keeps `online` current; returns the function that stops following. */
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

/** The program draws its own context menus; the browser's never shows. */
export function blockBrowserContextMenu(doc: Document): () => void {
  const block = (event: Event) => event.preventDefault();
  doc.addEventListener('contextmenu', block);
  return () => doc.removeEventListener('contextmenu', block);
}
