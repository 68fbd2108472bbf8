import { translate } from '../../shell/format/translate';
import { toastStore } from '../../shell/toast/toastStore';
import { REQUEST_FAILED } from './apiRequest';

/** The text to tell for a failed answer: its own message, or the common failure text when it has none. */
export function failureText(answer: { message?: unknown } | null | undefined): string {
  const message = answer?.message;
  if (typeof message === 'string' && message.trim() !== '' && message !== REQUEST_FAILED) return message;
  return translate(REQUEST_FAILED).text;
}

export const OUTCOME_UNKNOWN_TEXT = 'No answer came back: the outcome is unknown. Check what is shown before sending again.';

/** Whether a request's answer was lost on its way: it may have been carried out (see `ApiFailure.lost`). */
export function outcomeUnknown(answer: { lost?: unknown } | null | undefined): boolean {
  return answer?.lost === true;
}

/**
 * The text for a failed request that moves money or orders: a refusal in its own words; a lost answer never as
 * a refusal (pressing again could send it twice), but as an outcome not known.
 */
export function moneyFailureText(answer: { message?: unknown; lost?: unknown } | null | undefined): string {
  return outcomeUnknown(answer) ? OUTCOME_UNKNOWN_TEXT : failureText(answer);
}

export interface MoneyFailureOptions {
  /** Reads again what the broker holds (orders, cash, offers); called when the outcome is unknown. */
  reread?: () => void;
  position?: 'top' | 'top-right';
  /** Shows the text in place of the toast (a surface with its own error line). */
  show?: (text: string, unknown: boolean) => void;
}

/** Tells a failed money request, and reads the broker's state again when its outcome is unknown. */
export function tellMoneyFailure(
  answer: { message?: unknown; lost?: unknown } | null | undefined,
  options: MoneyFailureOptions = {},
): void {
  const unknown = outcomeUnknown(answer);
  const text = moneyFailureText(answer);
  if (options.show) options.show(text, unknown);
  else if (unknown) toastStore.warning(text, { position: options.position ?? 'top-right', duration: 10_000 });
  else toastStore.error(text, { position: options.position ?? 'top-right' });
  if (unknown) options.reread?.();
}
