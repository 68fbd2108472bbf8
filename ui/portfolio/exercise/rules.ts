import { formatDate } from '../../shell/format/date';
import type { Exercise } from './types';

/** Jakarta keeps UTC+7 all year. */
const JAKARTA_OFFSET_MS = 7 * 3600 * 1000;
const DAY_MS = 24 * 3600 * 1000;

const PLAIN_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The Jakarta calendar day of a date text: a plain "yyyy-MM-dd" as written, a moment by where it falls in Jakarta. */
function jakartaDay(text: string): { y: number; m: number; d: number } | undefined {
  const plain = PLAIN_DATE.exec(text.trim());
  if (plain) return { y: Number(plain[1]), m: Number(plain[2]), d: Number(plain[3]) };
  const at = new Date(text).getTime();
  if (Number.isNaN(at)) return undefined;
  const local = new Date(at + JAKARTA_OFFSET_MS);
  return { y: local.getUTCFullYear(), m: local.getUTCMonth() + 1, d: local.getUTCDate() };
}

/** The first moment after the exercise period: the end of the expiry day in Jakarta (epoch ms). */
export function exerciseDeadline(expireDate: string | undefined | null): number | undefined {
  if (typeof expireDate !== 'string' || !expireDate) return undefined;
  const day = jakartaDay(expireDate);
  if (!day) return undefined;
  return Date.UTC(day.y, day.m - 1, day.d) + DAY_MS - JAKARTA_OFFSET_MS;
}

/** The period is over only once its last day has ended in Jakarta; an unreadable date never counts as over. */
export function exerciseExpired(expireDate: string | undefined | null, now: number): boolean {
  const deadline = exerciseDeadline(expireDate);
  return deadline !== undefined && now >= deadline;
}

/** A calendar date stays on its day in any time zone. */
function dateForDisplay(text: string): Date | string {
  const plain = PLAIN_DATE.exec(text.trim());
  return plain ? new Date(Number(plain[1]), Number(plain[2]) - 1, Number(plain[3])) : text;
}

/** "startDate - expireDate", each in the Indonesian form. */
export function periodText(exercise: Pick<Exercise, 'startDate' | 'expireDate'>): string {
  // A garbled answer may put anything in the dates: only a text is read as one.
  const date = (text: unknown) => formatDate(dateForDisplay(typeof text === 'string' ? text : ''), { lang: 'id-ID' });
  return `${date(exercise.startDate)} - ${date(exercise.expireDate)}`;
}
