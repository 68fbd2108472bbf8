import type { ApiResult } from '../../session/api/apiRequest';
import type { BondToken } from '../../session/identity/types';

/**
 * The framed bond site's address: the answer's `url` with the token, the theme and the desktop flag. Only an
 * https address is framed; the sandbox build also frames http, where sim serves the site on loopback.
 */
export function bondFrameAddress(answer: BondToken | null | undefined, light: boolean, profile: string): string | null {
  if (!answer || typeof answer.url !== 'string' || typeof answer.token !== 'string' || !answer.token) return null;
  let url: URL;
  try {
    url = new URL(answer.url);
  } catch {
    return null;
  }
  const allowed = url.protocol === 'https:' || (url.protocol === 'http:' && profile === 'sandbox');
  if (!allowed) return null;
  const query = new URLSearchParams([
    ['exchange', answer.token],
    ['theme', light ? 'light' : 'dark'],
    ['desktop', 'true'],
  ]);
  return `${answer.url}?${query.toString()}`;
}

export interface BondTokenRequests {
  /** Asks for a new token; only the newest request's answer is handed on. */
  renew(): void;
  /** The page went: no answer is handed on any more. */
  stop(): void;
}

/**
 * One-time tokens for the bond site, each request superseding the ones before it. A superseded request, and
 * the one pending when the page goes, is cancelled, so no token is issued for nothing.
 */
export function createBondTokenRequests(
  request: (signal: AbortSignal) => Promise<ApiResult<BondToken>>,
  on: { token(answer: BondToken): void; error(message: string): void },
): BondTokenRequests {
  let pending: AbortController | undefined;
  let stopped = false;
  return {
    renew() {
      if (stopped) return;
      pending?.abort();
      const mine = new AbortController();
      pending = mine;
      void request(mine.signal).then((res) => {
        if (stopped || mine !== pending) return;
        pending = undefined;
        if (res.success && res.data && typeof res.data === 'object') on.token(res.data);
        else if (!res.canceled) on.error(res.message || 'Failed to open the bond page');
      });
    },
    stop() {
      stopped = true;
      pending?.abort();
      pending = undefined;
    },
  };
}
