import { describe, expect, it } from 'vitest';
import type { ApiResult } from '../session/api/apiRequest';
import type { Exercise } from './exercise/types';
import type { Balance } from '../stream/parse/tradeFrames';
import type { LivePrice } from '../stream/parse/price';
import { portfolioSummary } from '../trading/portfolio/summary';
import type { Position } from '../trading/positions/types';
import type { Company } from '../stream/live/types';
import { exerciseDeadline, exerciseExpired, periodText } from './exercise/rules';
import { changeLine, detailActions, lookUpExercise, NO_EXERCISE } from './detail/detail';
import { isRightOrWarrant, money, positionFigures, signedMoney, signedPercent, upTo2 } from './figures';

const live = (code: string, current: number): LivePrice => ({ code, current, change: 0, changeP: 0, open: 0, high: 0, low: 0 });
const company = (code: string, current: number) => ({ code, name: code, logo: '', price: { code, current } }) as unknown as Company;

// Three holdings: one priced live, one by its company record, one by its own last price.
const POSITIONS: Position[] = [
  { code: 'BBCA', available: 1000, total: 1250, avgPrice: 9000, price: 9100, company: company('BBCA', 9200) },
  { code: 'TLKM', available: 500, total: 500, avgPrice: 3000, price: 2900, company: company('TLKM', 2800) },
  { code: 'ABCD', available: 200, total: 200, avgPrice: 0, price: 150 },
];
const PRICES = { BBCA: live('BBCA', 9500) };

describe('position figures', () => {
  it.each([
    // code, current, invested, market, pnl, pnl %, lots, available lots
    ['BBCA', 9500, 11_250_000, 11_875_000, 625_000, 5.555555, 12.5, 10],
    ['TLKM', 2800, 1_500_000, 1_400_000, -100_000, -6.666666, 5, undefined],
    ['ABCD', 150, 0, 30_000, 30_000, 0, 2, undefined],
  ] as const)('%s', (code, current, invested, market, pnl, pnlP, lots, availableLots) => {
    const p = POSITIONS.find((x) => x.code === code)!;
    const f = positionFigures(p, PRICES[code as keyof typeof PRICES]);
    expect(f).toMatchObject({ current, invested, marketValue: market, pnl, lots, availableLots });
    expect(f.pnlP).toBeCloseTo(pnlP, 5);
  });

  it('texts: signs, decimals and the lots of 1,250 shares with 1,000 available', () => {
    const [bbca, tlkm, abcd] = POSITIONS.map((p) => positionFigures(p, PRICES[p.code as keyof typeof PRICES]));
    expect([signedMoney(bbca!.pnl), signedPercent(bbca!.pnlP)]).toEqual(['+625,000', '+5.56%']);
    expect([signedMoney(tlkm!.pnl), signedPercent(tlkm!.pnlP)]).toEqual(['-100,000', '-6.67%']);
    expect(signedPercent(abcd!.pnlP)).toBe('0.00%');
    expect([upTo2(bbca!.lots), upTo2(bbca!.availableLots)]).toEqual(['12.5', '10']);
    expect([money(11_250_000.4), upTo2(9123.456)]).toEqual(['11,250,000', '9,123.46']);
    expect([bbca!.priceTone, tlkm!.priceTone, positionFigures({ ...POSITIONS[0]!, avgPrice: 9500 }, PRICES.BBCA).priceTone]).toEqual([
      'up',
      'down',
      'flat',
    ]);
  });

  it('the summary totals agree with the rows', () => {
    const balance = { cash: 5_000_000, maxLimit: 7_000_000, open: 100_000 } as Balance;
    const s = portfolioSummary(POSITIONS, balance, PRICES, false);
    expect(s.invested).toBe(12_750_000);
    expect(s.marketValue).toBe(13_305_000);
    expect(s.pnl.value).toBe(555_000);
    expect(s.pnl.valueP).toBeCloseTo((555_000 / 12_750_000) * 100, 8);
    expect(s.totalEquity).toBe(18_305_000);
  });

  it.each([
    ['BBCA-R', true],
    ['BBCA-W', true],
    ['BBCA', false],
    ['RWAB', false],
  ])('%s is a right or warrant: %s', (code, right) => {
    expect(isRightOrWarrant(code)).toBe(right);
  });
});

describe('exercise period', () => {
  const at = (iso: string) => new Date(iso).getTime();
  it.each([
    // The period's last day ends at midnight in Jakarta (UTC+7), not at midnight UTC.
    ['2026-12-20', '2026-12-20T00:01:00+07:00', false],
    ['2026-12-20', '2026-12-20T07:01:00+07:00', false],
    ['2026-12-20', '2026-12-20T23:59:00+07:00', false],
    ['2026-12-20', '2026-12-21T00:00:00+07:00', true],
    ['2026-12-20', '2026-12-21T00:01:00+07:00', true],
    ['2026-12-20', '2026-12-19T23:59:00+07:00', false],
    // A moment is placed on its Jakarta day first.
    ['2026-12-19T17:00:00Z', '2026-12-20T23:59:00+07:00', false],
    ['2026-12-19T17:00:00Z', '2026-12-21T00:01:00+07:00', true],
    ['not a date', '2030-01-01T00:00:00+07:00', false],
    ['', '2030-01-01T00:00:00+07:00', false],
  ])('expiring %s, at %s: over %s', (expire, now, over) => {
    expect(exerciseExpired(expire, at(now))).toBe(over);
  });

  it('the deadline and the period text', () => {
    expect(exerciseDeadline('2026-12-20')).toBe(at('2026-12-21T00:00:00+07:00'));
    expect(exerciseDeadline(undefined)).toBeUndefined();
    const text = periodText({ startDate: '2026-12-01', expireDate: '2026-12-20' });
    expect(text).toMatch(/^01 .* 2026 - 20 .* 2026$/);
  });
});

describe('detail dialog rules', () => {
  it.each([
    ['BBCA', false, ['buy'], 'sell'],
    ['BBCA', true, ['buy'], 'sell'],
    ['BBCA-R', false, ['buy', 'sell'], 'exercise'],
    ['BBCA-W', true, [], undefined],
  ] as const)('%s, expired %s: buttons %j, wide %s', (code, expired, buttons, wide) => {
    expect(detailActions(code, expired)).toEqual({ buttons, wide });
  });

  it.each([
    [undefined, '- (-%)'],
    [{ ...live('X', 100), change: -50, changeP: -1.234 }, '50 (-1.23%)'],
    [{ ...live('X', 100), change: 0, changeP: 0 }, '0 (+0.00%)'],
    [{ ...live('X', 100), change: 25.4, changeP: 2.5 }, '25 (+2.50%)'],
  ])('change line of %j', (price, text) => {
    expect(changeLine(price)).toBe(text);
  });

  it('an offer that arrives after its look-up was cancelled gives nothing', async () => {
    const offer: Exercise = { id: 1, code: 'ABCD-R', redeemPrice: 125, startDate: '2026-12-01', expireDate: '2026-12-20' };
    const answered: ApiResult<Exercise> = { success: true, code: 200, message: '', data: offer };
    const now = () => new Date('2026-12-16T19:30:00+07:00').getTime();
    const ask = (controller: AbortController) =>
      lookUpExercise(
        () =>
          new Promise((resolve) => {
            controller.abort();
            resolve(answered);
          }),
        'ABCD-R',
        controller.signal,
        now,
      );
    expect(await ask(new AbortController())).toEqual(NO_EXERCISE);
    // The same answer in time is taken.
    const kept = await lookUpExercise(async () => answered, 'ABCD-R', new AbortController().signal, now);
    expect(kept).toMatchObject({ exercise: offer, expired: false });
  });
});
