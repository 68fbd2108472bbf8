import { translate } from '../../shell/format/translate';
import { REQUEST_FAILED } from './apiRequest';

/** The text to tell for a failed answer: its own message, or the common failure text when it has none. */
export function failureText(answer: { message?: unknown } | null | undefined): string {
  const message = answer?.message;
  if (typeof message === 'string' && message.trim() !== '' && message !== REQUEST_FAILED) return message;
  return translate(REQUEST_FAILED).text;
}
