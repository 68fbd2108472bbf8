import type { ApiResult } from '../../session/api/apiRequest';
import { formatNumber } from '../../shell/format/number';
import type { LivePrice } from '../../stream/parse/price';
import { exerciseExpired, periodText } from '../exercise/rules';
import type { Exercise } from '../exercise/types';
import { isRightOrWarrant } from '../figures';

export interface ExerciseLookup {
  exercise: Exercise | undefined;
  period: string | undefined;
  expired: boolean;
}

export const NO_EXERCISE: ExerciseLookup = { exercise: undefined, period: undefined, expired: false };

/** The offer, its period and whether it is over; a failed, cancelled or late answer gives nothing. */
export async function lookUpExercise(
  getExercise: (code: string, signal: AbortSignal) => Promise<ApiResult<Exercise>>,
  code: string,
  signal: AbortSignal,
  now: () => number,
): Promise<ExerciseLookup> {
  const answer = await getExercise(code, signal);
  const offer = answer.data;
  if (signal.aborted || !answer.success || !offer || typeof offer !== 'object') return NO_EXERCISE;
  return { exercise: offer, period: periodText(offer), expired: exerciseExpired(offer.expireDate, now()) };
}

export type DetailAction = 'buy' | 'sell' | 'exercise';

/**
 * The action area: nothing once a right's or warrant's period is over (the note shows instead); else Buy,
 * for a right or warrant also Sell, and last the wide button (Exercise for those, else Sell).
 */
export function detailActions(code: string, expired: boolean): { buttons: DetailAction[]; wide: DetailAction | undefined } {
  const right = isRightOrWarrant(code);
  if (right && expired) return { buttons: [], wide: undefined };
  return right ? { buttons: ['buy', 'sell'], wide: 'exercise' } : { buttons: ['buy'], wide: 'sell' };
}

/** The company card's change line: size of the change, then the signed percentage in parentheses. */
export function changeLine(price: LivePrice | undefined): string {
  const change = price?.change;
  const known = typeof change === 'number' && Number.isFinite(change);
  const sign = !known ? '' : change < 0 ? '-' : '+';
  const pct = price?.changeP;
  const pctText = typeof pct === 'number' ? formatNumber(Math.abs(pct), 2, 2) : '-';
  return `${formatNumber(known ? Math.abs(change) : undefined)} (${sign}${pctText}%)`;
}

export const EXPIRED_NOTE =
  'Exercise requests will be processed at the end of Session 1. Orders may be amended or canceled until then. Exercised shares can only be sold in the regular market by lot (100 shares per lot).';
