/** The trading PIN's length. */
export const PIN_LENGTH = 6;

export interface PinKeyResult {
  pin: string;
  /** Enter was pressed. */
  submit: boolean;
  /** A digit was appended. */
  appended: boolean;
  /** Backspace was pressed (whether or not anything was left to remove). */
  erased: boolean;
}

/**
 * One key of a PIN entry read from anywhere in the window: a digit is appended while fewer than
 * `length` are typed, Backspace removes the last digit (with Ctrl all of them), Enter submits.
 */
export function applyPinKey(pin: string, event: Pick<KeyboardEvent, 'key' | 'ctrlKey'>, length = PIN_LENGTH): PinKeyResult {
  const result: PinKeyResult = { pin, submit: false, appended: false, erased: false };
  if (event.key === 'Enter') return { ...result, submit: true };
  if (event.key === 'Backspace') return { ...result, erased: true, pin: event.ctrlKey ? '' : pin.slice(0, -1) };
  if (/^[0-9]$/.test(event.key) && pin.length < length) return { ...result, appended: true, pin: pin + event.key };
  return result;
}

/** What each dot of a PIN shows: the digit (while shown) or nothing, and whether it is typed. */
export function pinDots(pin: string, length: number, showDigits: boolean): Array<{ typed: boolean; digit: string }> {
  return Array.from({ length }, (_, i) => ({ typed: i < pin.length, digit: showDigits ? (pin[i] ?? '') : '' }));
}
