import { classifyLink } from '../shell/host/openExternal';

/** The refusal of a premium item: "PREMIUM_" and the transaction value that unlocks it. */
export const PREMIUM_PREFIX = 'PREMIUM_';

/**
 * The unlocking amount of a premium refusal, or null when the message is no such refusal. The amount is
 * the whole number after the first "_"; anything else there counts as 0.
 */
export function premiumAmount(message: unknown): number | null {
  if (typeof message !== 'string' || !message.startsWith(PREMIUM_PREFIX)) return null;
  const rest = message.slice(message.indexOf('_') + 1);
  if (!/^\d+$/.test(rest)) return 0;
  const n = Number(rest);
  return Number.isSafeInteger(n) ? n : 0;
}

/** An absolute http or https address, normalised; null for anything else (script, data, file, relative). */
export function webAddress(url: unknown): string | null {
  if (typeof url !== 'string' || url.trim() === '') return null;
  try {
    const parsed = new URL(url.trim());
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.href : null;
  } catch {
    return null;
  }
}

/** An address from data that a link may open: http(s), mailto or tel, as absolute text; else null. */
export function linkAddress(url: unknown): string | null {
  if (typeof url !== 'string' || classifyLink(url.trim()) !== 'external') return null;
  return new URL(url.trim()).href;
}

/** Adds query parameters before any fragment, after "?" when the address has no query yet, else after "&". */
export function withQuery(url: string, params: string): string {
  const hashAt = url.indexOf('#');
  const base = hashAt < 0 ? url : url.slice(0, hashAt);
  const hash = hashAt < 0 ? '' : url.slice(hashAt);
  const sep = !base.includes('?') ? '?' : base.endsWith('?') || base.endsWith('&') ? '' : '&';
  return `${base}${sep}${params}${hash}`;
}

export const PDF_VIEWER_PARAMS = 'toolbar=0&navpanes=0&scrollbar=0';
export const VIDEO_PLAYER_PARAMS = 'modestbranding=1&rel=0&showinfo=0&controls=1';

/** The framed address of a PDF report without the viewer's chrome; null when there is no report to frame. */
export function pdfViewerAddress(pdfLink: unknown): string | null {
  const url = webAddress(pdfLink);
  if (!url) return null;
  return url.includes('#') ? `${url}&${PDF_VIEWER_PARAMS}` : `${url}#${PDF_VIEWER_PARAMS}`;
}

/** The framed address of a video's player page; null when it may not be framed. */
export function videoPlayerAddress(preview: unknown): string | null {
  const url = webAddress(preview);
  return url ? withQuery(url, VIDEO_PLAYER_PARAMS) : null;
}
