import { describe, expect, it } from 'vitest';
import { headerChips, withoutCode } from './runningTradeHeader';

const list = (...codes: string[]) => codes.map((code) => ({ code }));

describe('the running trade header of the markets page', () => {
  it.each([
    { codes: [], chips: [], more: 0 },
    { codes: ['BBCA'], chips: ['BBCA'], more: 0 },
    { codes: ['BBCA', 'TLKM'], chips: ['BBCA', 'TLKM'], more: 0 },
    { codes: ['BBCA', 'TLKM', 'ANTM', 'BKNU'], chips: ['BBCA', 'TLKM'], more: 2 },
    // A code of seven characters (a right or warrant) leaves room for one chip.
    { codes: ['BBCA-R1', 'TLKM', 'ANTM'], chips: ['BBCA-R1'], more: 2 },
    { codes: ['BBCA', 'TLKM-W1'], chips: ['BBCA'], more: 1 },
    { codes: ['BBCA', 'TLKM', 'ANTM-W1'], chips: ['BBCA', 'TLKM'], more: 1 },
  ])('$codes shows $chips and +$more', ({ codes, chips, more }) => {
    const shown = headerChips(list(...codes));
    expect(shown.chips.map((c) => c.code)).toEqual(chips);
    expect(shown.more).toBe(more);
  });

  it('removing the last chip leaves every stock followed', () => {
    expect(withoutCode(list('BBCA', 'TLKM'), 'BBCA')).toEqual(list('TLKM'));
    expect(headerChips(withoutCode(list('TLKM'), 'TLKM'))).toEqual({ chips: [], more: 0 });
  });
});
