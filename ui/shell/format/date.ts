export interface FormatDateOptions {
  placeholder?: string;
  /** A locale such as "en-US" or "id-ID"; without it `format` is used. */
  lang?: string;
  format?: string;
  month?: 'numeric' | '2-digit' | 'short' | 'long' | 'narrow';
  year?: 'numeric' | '2-digit' | 'hide';
  day?: 'numeric' | '2-digit' | 'hide';
  time?: 'numeric' | '2-digit';
  second?: boolean;
}

export type DateInput = Date | string | number | null | undefined;

function toDate(input: DateInput): Date | undefined {
  if (input === undefined || input === null || input === '' || input === 0) return undefined;
  const date = input instanceof Date ? input : typeof input === 'string' || typeof input === 'number' ? new Date(input) : undefined;
  return date && !Number.isNaN(date.getTime()) ? date : undefined;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** Pattern tokens in the order they are replaced; each only at its first occurrence. */
const TOKENS: ReadonlyArray<[string, (d: Date) => string]> = [
  ['yyyy', (d) => String(d.getFullYear()).padStart(4, '0')],
  ['MM', (d) => pad2(d.getMonth() + 1)],
  ['dd', (d) => pad2(d.getDate())],
  ['HH', (d) => pad2(d.getHours())],
  ['hh', (d) => pad2(d.getHours() % 12 || 12)],
  ['h', (d) => String(d.getHours() % 12 || 12)],
  ['mm', (d) => pad2(d.getMinutes())],
  ['ss', (d) => pad2(d.getSeconds())],
  ['a', (d) => (d.getHours() < 12 ? 'AM' : 'PM')],
];

/** Date text by a locale or by a pattern ("yyyy-MM-dd", "hh:mm:ss a", ...), in local time. */
export function formatDate(input: DateInput, options: FormatDateOptions = {}): string {
  const { placeholder = '-', lang, format = 'yyyy-MM-dd', month = 'short', year = 'numeric', day = '2-digit', time, second } = options;
  const date = toDate(input);
  if (!date) return placeholder;
  if (lang) {
    const parts: Intl.DateTimeFormatOptions = { month };
    if (day !== 'hide') parts.day = day;
    if (year !== 'hide') parts.year = year;
    if (time) {
      parts.hour = time;
      parts.minute = time;
      if (second) parts.second = time;
    }
    try {
      return new Intl.DateTimeFormat(lang, parts).format(date);
    } catch {
      return placeholder;
    }
  }
  let text = format;
  for (const [token, value] of TOKENS) {
    const at = text.indexOf(token);
    if (at >= 0) text = text.slice(0, at) + value(date) + text.slice(at + token.length);
  }
  return text;
}
