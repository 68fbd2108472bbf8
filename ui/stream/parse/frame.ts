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

/** Powers of ten that are exact doubles, for the plain-decimal fast path. */
const POW10 = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15];
/** Up to 15 digits always stay below 2^53, so they add up exactly. */
const MAX_FAST_DIGITS = 15;
/** Returned by the fast readers when the text is not a plain number and the full rule must decide. */
const SLOW = Infinity;

/**
 * "[+-]digits[.digits]" with at most 15 digits, read without Number(): the digits are added up exactly and
 * divided once by an exact power of ten, which rounds the same as reading the decimal text. Anything else
 * (spaces, exponents, hex, more digits, junk) gives SLOW. Reads text[from, to); `allowDot` false reads
 * integers only.
 */
function readPlain(text: string, from: number, to: number, allowDot: boolean): number {
  if (to <= from || to - from > MAX_FAST_DIGITS + 2) return SLOW;
  let i = from;
  let c = text.charCodeAt(from);
  const negative = c === 45; // "-"
  if (negative || c === 43) i++; // "+"
  let value = 0;
  let digits = 0;
  let dot = -1;
  for (; i < to; i++) {
    c = text.charCodeAt(i);
    const d = c - 48;
    if (d >= 0 && d <= 9) {
      value = value * 10 + d;
      digits++;
    } else if (c === 46 && allowDot && dot < 0) {
      dot = i;
    } else {
      return SLOW;
    }
  }
  if (digits === 0 || digits > MAX_FAST_DIGITS) return SLOW;
  if (dot >= 0) value /= POW10[to - 1 - dot];
  return negative ? -value : value;
}

/** Decimal field; null for an empty or unreadable one. */
export function readDecimal(text: string | undefined): number | null {
  if (text === undefined) return null;
  const fast = readPlain(text, 0, text.length, true);
  if (fast !== SLOW) return fast;
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const n = Number(trimmed);
  return Number.isFinite(n) ? n : null;
}

/** Integer field read as decimal digits (an optional sign, then digits); null otherwise. */
export function readInt(text: string | undefined): number | null {
  if (text === undefined) return null;
  const fast = readPlain(text, 0, text.length, false);
  if (fast !== SLOW) return fast;
  const trimmed = text.trim();
  if (!/^[+-]?\d+$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return Number.isSafeInteger(n) ? n : null;
}

/** `readInt` of `text.slice(from, to)`, without making the slice for a plain integer. */
export function readIntAt(text: string, from: number, to: number): number | null {
  const fast = readPlain(text, from, to, false);
  return fast !== SLOW ? fast : readInt(text.slice(from, to));
}

/** `readDecimal` of `text.slice(from, to)`, without making the slice for a plain decimal. */
export function readDecimalAt(text: string, from: number, to: number): number | null {
  const fast = readPlain(text, from, to, true);
  return fast !== SLOW ? fast : readDecimal(text.slice(from, to));
}
