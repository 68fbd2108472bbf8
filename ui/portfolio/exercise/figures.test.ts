import { describe, expect, it } from 'vitest';
import { clampQty, confirmTypeOf, exerciseAmendRequest, exerciseFigures, exerciseRequest } from './figures';
import type { Exercise } from './types';

const OFFER: Exercise = {
  id: 7,
  code: 'ABCD-R',
  redeemPrice: 125,
  startDate: '2026-12-01',
  expireDate: '2026-12-20',
  company: { code: 'ABCD-R', name: 'HMETD ABCD', logo: '' },
};
const PLACED: Exercise = { ...OFFER, order: { id: 31, orderQty: 500, redeemPrice: 125 } };

describe('the exercise form', () => {
  it.each([
    // available, offer, rdnBalance, qty, loading -> amount, shortfall, button
    ['1,000 of 1,500 held with 100,000 in the RDN', 1500, OFFER, 100_000, 1000, false, 125_000, 25_000, false],
    ['within the balance', 1500, OFFER, 200_000, 1000, false, 125_000, 0, true],
    ['an unknown balance asks nothing', 1500, OFFER, undefined, 1000, false, 125_000, 0, true],
    ['no quantity', 1500, OFFER, 200_000, 0, false, 0, 0, false],
    ['nothing held', 0, OFFER, 200_000, 10, false, 1_250, 0, false],
    ['a small quantity', 1500, OFFER, 200_000, 10, false, 1_250, 0, true],
    ['loading', 1500, OFFER, 200_000, 10, true, 1_250, 0, false],
    ['no offer', 1500, undefined, 200_000, 10, false, 0, 0, false],
    ['an offer without its company', 1500, { ...OFFER, company: undefined }, 200_000, 10, false, 1_250, 0, false],
    ['the placed quantity again', 1500, PLACED, 200_000, 500, false, 62_500, 0, false],
    ['a changed quantity on a placed request', 1500, PLACED, 200_000, 600, false, 75_000, 0, true],
  ] as const)('%s', (_name, available, exercise, rdnBalance, qty, loading, amount, shortfall, can) => {
    const f = exerciseFigures({ available, exercise, rdnBalance, qty, loading });
    expect([f.amount, f.shortfall, f.canExercise]).toEqual([amount, shortfall, can]);
  });

  it.each([
    [2000, 1500, 1500],
    [-5, 1500, 0],
    [12.7, 1500, 12],
    [null, 1500, 0],
  ])('a typed %s with %s held becomes %s', (typed, held, qty) => {
    expect(clampQty(typed, held)).toBe(qty);
  });

  it('a new request and an amendment carry their bodies', () => {
    expect(confirmTypeOf(OFFER)).toBe('submit');
    expect(confirmTypeOf(PLACED)).toBe('amend');
    expect(exerciseRequest(OFFER, { accountNumber: '1000557', email: 'a@b.example' }, 1000, 125)).toEqual({
      accNo: '1000557',
      email: 'a@b.example',
      codeId: 7,
      orderPrice: 125,
      orderQty: 1000,
      orderTotal: 125_000,
    });
    // Unknown user fields are empty; an offer without a price takes the confirmation's.
    expect(exerciseRequest({ ...OFFER, redeemPrice: 0 }, null, 2, 90)).toMatchObject({ accNo: '', email: '', orderPrice: 90, orderTotal: 180 });
    expect(exerciseAmendRequest(PLACED, 600, 125)).toEqual({ orderId: 31, orderQty: 600, orderTotal: 75_000 });
  });
});
