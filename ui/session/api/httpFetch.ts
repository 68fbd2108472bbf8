import { inHost, invokeHost } from '../../shell/host';
import { bodyBytes, claimKeepAlive, pageLeaving, releaseKeepAlive } from '../../shell/lifecycle';
import { createHostHttpFetch } from './hostHttpFetch';
import type { HttpFetch } from './httpTypes';

export type { HttpFetch, HttpFetchInit, HttpResponse, HostInvoke } from './httpTypes';
export { createHostHttpFetch } from './hostHttpFetch';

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

/** The transport of every REST call, chosen once when the page starts. */
export const httpFetch: HttpFetch = inHost() ? createHostHttpFetch((cmd, args, options) =>
      invokeHost(cmd, args as Record<string, unknown> | Uint8Array | undefined, options),
    ) : browserHttpFetch;
