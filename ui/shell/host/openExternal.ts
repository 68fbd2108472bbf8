import { toastStore } from '../toast/toastStore';
import { inHost } from './bridge';
import { openUrl } from './operations';

const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);
const RELATIVE_PROBE = 'http://relative.invalid/';

/**
 * How a link address may be used: "external" for an absolute http, https, mailto or tel address, "relative"
 * for an address on the page's own origin, "blocked" for anything else (javascript:, data:, file:, ...).
 */
export function classifyLink(href: string | null | undefined): 'external' | 'relative' | 'blocked' {
  if (typeof href !== 'string' || href.trim() === '') return 'blocked';
  let url: URL;
  try {
    url = new URL(href, RELATIVE_PROBE);
  } catch {
    return 'blocked';
  }
  if (url.origin === new URL(RELATIVE_PROBE).origin && !/^\s*[a-z][a-z0-9+.-]*:/i.test(href)) return 'relative';
  return EXTERNAL_SCHEMES.has(url.protocol) ? 'external' : 'blocked';
}

export function isExternalUrlAllowed(url: string | null | undefined): boolean {
  return classifyLink(url) === 'external';
}

/**
 * Opens an outside address: a new browser tab in a plain browser, the system browser inside the host (with
 * a toast, since the app loses focus). Addresses of other schemes are ignored.
 */
export function openExternal(url: string): void {
  if (!isExternalUrlAllowed(url)) return;
  if (!inHost()) {
    window.open(url, '_blank', 'noopener');
    return;
  }
  toastStore.warning('URL is opening on your browser', { position: 'top' });
  // The system browser's own failure is not ours to show.
  openUrl(url).catch(() => {});
}
