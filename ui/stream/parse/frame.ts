/** A server frame cut into its type and payload. */
export interface RawFrame {
  type: string;
  payload: string;
}

/**
 * Type and payload of a frame "type$payload"; text after a second "$" is not part of the payload.
 * No "$" or an empty type gives null.
 */
export function splitFrame(text: string): RawFrame | null {
  const at = text.indexOf('$');
  if (at <= 0) return null;
  const end = text.indexOf('$', at + 1);
  return { type: text.slice(0, at), payload: end < 0 ? text.slice(at + 1) : text.slice(at + 1, end) };
}

/** Decimal field; null for an empty or unreadable one. */
export function readDecimal(text: string | undefined): number | null {
  if (text === undefined) return null;
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const n = Number(trimmed);
  return Number.isFinite(n) ? n : null;
}

/** Integer field read as decimal digits (an optional sign, then digits); null otherwise. */
export function readInt(text: string | undefined): number | null {
  if (text === undefined) return null;
  const trimmed = text.trim();
  if (!/^[+-]?\d+$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return Number.isSafeInteger(n) ? n : null;
}
