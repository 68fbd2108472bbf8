import type { Exercise, ExerciseAmendRequest, ExerciseRequest } from './types';

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

export interface ExerciseFigures {
  /** Units held, whole. */
  held: number;
  amount: number;
  shortfall: number;
  canExercise: boolean;
}

/** The form's figures from the live position, the loaded offer, the RDN balance and the chosen quantity. */
export function exerciseFigures(input: {
  available: number | undefined;
  exercise: Exercise | undefined;
  rdnBalance: number | undefined;
  qty: number | null | undefined;
  loading: boolean;
}): ExerciseFigures {
  const held = Math.floor(num(input.available));
  const qty = num(input.qty);
  const price = num(input.exercise?.redeemPrice);
  const amount = qty * price;
  const shortfall = input.rdnBalance === undefined ? 0 : Math.max(0, amount - num(input.rdnBalance));
  const placed = input.exercise?.order;
  const canExercise =
    !!input.exercise?.company &&
    held > 0 &&
    shortfall <= 0 &&
    !input.loading &&
    qty >= 1 &&
    !(placed && qty === num(placed.orderQty));
  return { held, amount, shortfall, canExercise };
}

/** A typed quantity kept within 0 and the units held. */
export function clampQty(qty: number | null | undefined, held: number): number {
  const q = Math.floor(num(qty));
  return Math.min(Math.max(q, 0), Math.max(held, 0));
}

export type ConfirmType = 'submit' | 'amend';

export const confirmTypeOf = (exercise: Exercise): ConfirmType => (exercise.order ? 'amend' : 'submit');

/** The body of a new request; the confirmation's price stands in when the offer has none. */
export function exerciseRequest(
  exercise: Exercise,
  user: { accountNumber?: string; email?: string } | null | undefined,
  qty: number,
  price: number,
): ExerciseRequest {
  const orderPrice = num(exercise.redeemPrice) || num(price);
  return {
    accNo: user?.accountNumber ?? '',
    email: user?.email ?? '',
    codeId: num(exercise.id),
    orderPrice,
    orderQty: qty,
    orderTotal: qty * orderPrice,
  };
}

export function exerciseAmendRequest(exercise: Exercise, qty: number, price: number): ExerciseAmendRequest {
  const orderPrice = num(exercise.redeemPrice) || num(price);
  return { orderId: num(exercise.order?.id), orderQty: qty, orderTotal: qty * orderPrice };
}

export const PERIOD_INFO =
  'On the last exercise date, requests must be submitted during Session I (09:00–12:00 WIB). Exercise requests submitted during Session II (13:30–16:00 WIB) will be rejected.';
export const ODD_LOT_NOTE = 'Please note: this redemption can result in odd lot shares.';
