export type StepSize = number | ((value: number) => number);

export function clampValue(value: number, min?: number | null, max?: number | null): number {
  let v = value;
  if (min !== undefined && min !== null && v < min) v = min;
  if (max !== undefined && max !== null && v > max) v = max;
  return v;
}

/** A clamped optional value; nothing stays nothing. */
export function clampOptional(value: number | null | undefined, min?: number | null, max?: number | null) {
  if (value === null || value === undefined || Number.isNaN(value)) return value ?? undefined;
  return clampValue(value, min, max);
}

function resolveStep(step: StepSize, value: number): number {
  return typeof step === 'function' ? step(value) : step;
}

/**
 * One step: a missing value counts as 0, then the step (or the step function of the value) is applied.
 * Only the step's size counts: up adds it and down subtracts it, so a down step may be given as -1 or as
 * a function returning a positive price fraction.
 */
export function stepNumber(
  value: number | null | undefined,
  step: StepSize,
  direction: 'up' | 'down',
  min?: number | null,
  max?: number | null,
): number {
  const base = value === null || value === undefined || Number.isNaN(value) ? 0 : value;
  const size = resolveStep(step, base);
  const delta = direction === 'down' ? -Math.abs(size) : Math.abs(size);
  // Float steps (0.1 + 0.2) would leave noise digits; keep the precision of the operands.
  const decimals = Math.max(decimalPlaces(base), decimalPlaces(delta));
  const next = Number((base + delta).toFixed(Math.min(decimals, 12)));
  return clampValue(next, min, max);
}

function decimalPlaces(n: number): number {
  if (!Number.isFinite(n)) return 0;
  const text = String(n);
  const exp = text.match(/e-(\d+)$/);
  if (exp) return Number(exp[1]);
  const dot = text.indexOf('.');
  return dot < 0 ? 0 : text.length - dot - 1;
}

export type StepKey = 'up' | 'down' | null;

export function stepKeyOf(key: string): StepKey {
  if (key === 'ArrowUp' || key === 'PageUp') return 'up';
  if (key === 'ArrowDown' || key === 'PageDown') return 'down';
  return null;
}

export interface TypedNumber {
  /** The value read from the text (clamped), or undefined for an emptied field. */
  value: number | undefined;
  /** The text to put back in the field. */
  text: string;
}

/**
 * Reads what was typed into a formatted field and gives the field's new text. The whole part is
 * regrouped; a decimal point and decimals being typed are kept (up to `maxDecimal`) so they can be
 * typed at all. The value is the number the field shows, so it never holds more decimals than shown.
 */
export function readTypedNumber(
  text: string,
  maxDecimal: number,
  parse: (text: string, bounds: { min?: number; max?: number }) => number,
  format: (n: number, maxDec?: number) => string,
  min?: number | null,
  max?: number | null,
): TypedNumber {
  if (text.trim() === '') return { value: undefined, text: '' };
  const bounds = { min: min ?? undefined, max: max ?? undefined };
  const clamped = parse(text, bounds);
  const unclamped = parse(text, {});
  const cleaned = text.replace(/[^0-9.]/g, '');
  const dot = cleaned.indexOf('.');
  let shown: string;
  if (clamped !== unclamped || maxDecimal <= 0 || dot < 0) {
    shown = format(clamped, maxDecimal);
  } else {
    const decimals = cleaned.slice(dot + 1).replace(/\./g, '').slice(0, maxDecimal);
    shown = `${format(Math.trunc(clamped), 0)}.${decimals}`;
  }
  return { value: parse(shown, bounds), text: shown };
}
