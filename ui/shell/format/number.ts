type Maybe<T> = T | null | undefined;

/** Fixed-point text of a non-negative value; toFixed rounds halves up on the stored double exactly. */
function toFixedText(value: number, decimals: number): string {
  if (value < 1e21) return value.toFixed(decimals);
  // Such doubles are whole numbers; toFixed would switch to exponent form.
  const whole = BigInt(value).toString();
  return decimals > 0 ? `${whole}.${'0'.repeat(decimals)}` : whole;
}

function groupThousands(whole: string): string {
  return whole.replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

/**
 * English-style number text: "," between groups of three and "." before decimals, at most `maxDec` and at
 * least `minDec` decimals. A negative value keeps its sign even when it rounds to zero ("-0").
 */
export function formatNumber(n: Maybe<number>, maxDec = 0, minDec = 0): string {
  if (n == null || !Number.isFinite(n)) return '-';
  const negative = n < 0;
  const abs = Math.abs(n);
  let min = Math.min(100, Math.max(0, Math.trunc(minDec) || 0));
  let max = Math.min(100, Math.max(0, Math.trunc(maxDec) || 0));
  if (min > max) max = min;
  const fixed = toFixedText(abs, max);
  let [whole, decimals = ''] = fixed.split('.');
  let end = decimals.length;
  while (end > min && decimals[end - 1] === '0') end -= 1;
  decimals = decimals.slice(0, end);
  const text = groupThousands(whole) + (decimals ? `.${decimals}` : '');
  return negative ? `-${text}` : text;
}

/** Money in rupiah: "Rp 1,500", "-Rp 1,500"; a missing value is "-". */
export function formatRupiah(n: Maybe<number>, maxDec = 0, minDec = 0): string {
  if (n == null || !Number.isFinite(n)) return '-';
  return `${n < 0 ? '-' : ''}Rp ${formatNumber(Math.abs(n), maxDec, minDec)}`;
}

/**
 * Short form with T, B, M or K (two decimals at most). Trillions start strictly above 10^12, and not at all
 * when the largest unit is "B".
 */
export function abbreviateNumber(n: Maybe<number>, largestUnit?: 'B', minDec = 0): string {
  if (n == null || !Number.isFinite(n)) return '-';
  const a = Math.abs(n);
  if (a > 1e12 && largestUnit !== 'B') return `${formatNumber(n / 1e12, 2, minDec)} T`;
  if (a >= 1e9) return `${formatNumber(n / 1e9, 2, minDec)} B`;
  if (a >= 1e6) return `${formatNumber(n / 1e6, 2, minDec)} M`;
  if (a >= 1e3) return `${formatNumber(n / 1e3, 2, minDec)} K`;
  return String(n);
}

/**
 * Reads a typed number: only digits and "." count (so "1,500" is 1500 and "-5" is 5), reading stops at a
 * second "."; anything unreadable is 0. The result is clamped to [min, max].
 */
export function parseNumberInput(text: Maybe<string>, { min = -Infinity, max = Infinity }: { min?: number; max?: number } = {}): number {
  const kept = String(text ?? '').replace(/[^0-9.]/g, '');
  let value = kept === '' ? 0 : Number.parseFloat(kept);
  if (Number.isNaN(value)) value = 0;
  return Math.min(max, Math.max(min, value));
}

/** [largest, smallest] in one pass; both undefined for an empty list. */
export function findMaxMin(numbers: readonly number[]): [number | undefined, number | undefined] {
  let max: number | undefined;
  let min: number | undefined;
  for (const x of numbers) {
    if (max === undefined || x > max) max = x;
    if (min === undefined || x < min) min = x;
  }
  return [max, min];
}
