export const OTP_LENGTH = 6;

/** Where the focus goes after an edit: a box index, or the submit button. */
export type OtpFocus = number | 'submit';

export interface OtpEdit {
  boxes: string[];
  focus: OtpFocus | null;
}

export function emptyBoxes(): string[] {
  return Array.from({ length: OTP_LENGTH }, () => '');
}

function nextFocus(index: number): OtpFocus {
  return index + 1 >= OTP_LENGTH ? 'submit' : index + 1;
}

/**
 * Typing keeps only the digit typed, wherever the caret stood (before the held digit too); non-digits
 * are dropped. `value` is the box's text after the edit, `inserted` the text the edit added (when known).
 */
export function typeIntoBox(boxes: readonly string[], index: number, value: string, inserted?: string | null): OtpEdit {
  const next = [...boxes];
  if (inserted != null && inserted !== '' && !/\d/.test(inserted)) return { boxes: next, focus: null };
  const digits = value.replace(/\D/g, '');
  if (digits === '') {
    next[index] = '';
    return { boxes: next, focus: null };
  }
  next[index] = typedDigit(digits, boxes[index] ?? '', inserted);
  return { boxes: next, focus: nextFocus(index) };
}

function typedDigit(digits: string, held: string, inserted?: string | null): string {
  const typed = (inserted ?? '').replace(/\D/g, '');
  if (typed !== '') return typed[typed.length - 1]!;
  // Unknown insertion: the box's text less the digit it held.
  const at = held !== '' && digits.length > 1 ? digits.indexOf(held) : -1;
  const rest = at < 0 ? digits : digits.slice(0, at) + digits.slice(at + 1);
  return rest[rest.length - 1] ?? digits[digits.length - 1]!;
}

/** Backspace in an empty box clears the previous box and moves there. */
export function backspaceInBox(boxes: readonly string[], index: number): OtpEdit | null {
  if (boxes[index] !== '' || index === 0) return null;
  const next = [...boxes];
  next[index - 1] = '';
  return { boxes: next, focus: index - 1 };
}

export function arrowFrom(index: number, key: 'ArrowLeft' | 'ArrowRight'): number {
  return key === 'ArrowLeft' ? Math.max(0, index - 1) : Math.min(OTP_LENGTH - 1, index + 1);
}

/** A paste fills from the first box with at most six digits; one without digits changes nothing. */
export function pasteIntoBoxes(text: string): OtpEdit | null {
  const digits = text.replace(/\D/g, '').slice(0, OTP_LENGTH);
  if (digits === '') return null;
  const boxes = emptyBoxes().map((_, i) => digits[i] ?? '');
  return { boxes, focus: digits.length >= OTP_LENGTH ? 'submit' : digits.length };
}

export function otpComplete(boxes: readonly string[]): boolean {
  return boxes.length === OTP_LENGTH && boxes.every((b) => /^\d$/.test(b));
}
