import { inHost, invokeHost } from '../../shell/host';
import { bodyBytes, claimKeepAlive, pageLeaving, releaseKeepAlive } from '../../shell/lifecycle';
import type { HostInvoke, HttpFetch } from './httpTypes';

export type { HttpFetch, HttpFetchInit, HttpResponse, HostInvoke } from './httpTypes';

/** The page's own fetch; while the page unloads, its calls are kept alive past it. */
export const browserHttpFetch: HttpFetch = (url, init = {}) => {
  // Within the page's keep-alive budget only: a body beyond it would make the browser refuse the call.
  const bytes = pageLeaving() ? bodyBytes(init.body) : 0;
  const keepalive = pageLeaving() && claimKeepAlive(bytes);
  const sent = fetch(url, {
    method: (init.method ?? 'GET').toUpperCase(),
    headers: init.headers,
    signal: init.signal,
    keepalive,
    body: (init.body ?? undefined) as BodyInit | undefined,
  });
  if (keepalive) void sent.then(() => releaseKeepAlive(bytes), () => releaseKeepAlive(bytes));
  return sent;
};

/**
 * The host's transport, fetched with the first call: a page in a plain browser never loads it, and a window
 * whose first screen sends nothing does not wait for it. A failed fetch of its code is tried again next call.
 */
export function lazyHostHttpFetch(invoke: HostInvoke): HttpFetch {
  let transport: Promise<HttpFetch> | undefined;
  return (url, init) => {
    const loading = (transport ??= import('./hostHttpFetch').then((m) => m.createHostHttpFetch(invoke)));
    return loading.then(
      (send) => send(url, init),
      (err: unknown) => {
        if (transport === loading) transport = undefined;
        throw err;
      },
    );
  };
}

/** The transport of every REST call, chosen once when the page starts. */
export const httpFetch: HttpFetch = inHost() ? lazyHostHttpFetch((cmd, args, options) =>
      invokeHost(cmd, args as Record<string, unknown> | Uint8Array | undefined, options),
    ) : browserHttpFetch;
