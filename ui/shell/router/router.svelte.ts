import { splitLocation } from './routes';
import { switchWindowWith, windowForPath, type WindowHost } from './windows';

export interface RouterEnvironment {
  /** The address the window was opened at (its kind never changes). */
  initialUrl: string;
  inHost(): boolean;
  host: WindowHost;
  reload(): void;
}

export interface GotoOptions {
  /** Accepted for callers' clarity; the router keeps no history, so it changes nothing. */
  replace?: boolean;
}

/**
 * The window's own router: path and query live in memory only, never in the browser's history.
 * Paths bound to the other kind of host window open that window instead of changing the page.
 */
export class Router {
  current = $state('/');
  query = $state('');
  readonly addressPath: string;
  readonly #env: RouterEnvironment;

  constructor(env: RouterEnvironment) {
    this.#env = env;
    const url = new URL(env.initialUrl, 'http://localhost');
    this.addressPath = url.pathname === '' ? '/' : url.pathname;
    this.current = this.addressPath;
    this.query = url.search;
  }

  /** A fresh parse of the query, read by name (for example `to`, `trade`). */
  get search(): URLSearchParams {
    return new URLSearchParams(this.query);
  }

  goto(path: string, _options: GotoOptions = {}): void {
    const choice = windowForPath(path, { inHost: this.#env.inHost(), addressPath: this.addressPath });
    if (choice) {
      void switchWindowWith(this.#env.host, choice.label, { ...choice.opts, url: path });
      return;
    }
    const next = splitLocation(path);
    this.current = next.path;
    this.query = next.query;
  }

  reload(): void {
    this.#env.reload();
  }
}
