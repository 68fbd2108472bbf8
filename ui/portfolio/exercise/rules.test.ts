import { describe, expect, it } from 'vitest';
import { periodText } from './rules';
import type { Exercise } from './types';

describe('periodText', () => {
  it('reads only texts as dates, so a garbled period never fails the form', () => {
    const shown = periodText({ startDate: 20261201, expireDate: null } as unknown as Pick<Exercise, 'startDate' | 'expireDate'>);
    expect(typeof shown).toBe('string');
    expect(periodText({ startDate: '2026-12-01', expireDate: '2026-12-08' })).toBe('01 Des 2026 - 08 Des 2026');
  });
});
