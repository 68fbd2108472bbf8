import { describe, expect, it, vi } from 'vitest';
import { failureText, moneyFailureText, OUTCOME_UNKNOWN_TEXT, tellMoneyFailure } from './failureText';

describe('failureText', () => {
  it.each([
    [{ message: 'Insufficient cash' }, 'Insufficient cash'],
    [{ message: 'REQUEST_FAILED' }, 'Something went wrong'],
    [{ message: '' }, 'Something went wrong'],
    [{ message: '   ' }, 'Something went wrong'],
    [{ message: null }, 'Something went wrong'],
    [{}, 'Something went wrong'],
    [undefined, 'Something went wrong'],
  ])('%j reads %s', (answer, text) => {
    expect(failureText(answer)).toBe(text);
  });
});

describe('moneyFailureText', () => {
  it.each([
    [{ message: 'Insufficient cash' }, 'Insufficient cash'],
    [{ message: 'REQUEST_FAILED' }, 'Something went wrong'],
    [{ message: 'REQUEST_FAILED', lost: true }, OUTCOME_UNKNOWN_TEXT],
    [{ message: 'REQUEST_FAILED', lost: false }, 'Something went wrong'],
  ])('%j reads %s', (answer, text) => {
    expect(moneyFailureText(answer)).toBe(text);
  });

  it('reads the state again only when the outcome is unknown', () => {
    const reread = vi.fn();
    const shown: Array<[string, boolean]> = [];
    const show = (text: string, unknown: boolean) => shown.push([text, unknown]);
    tellMoneyFailure({ message: 'Refused' }, { reread, show });
    expect(reread).not.toHaveBeenCalled();
    tellMoneyFailure({ message: 'REQUEST_FAILED', lost: true }, { reread, show });
    expect(reread).toHaveBeenCalledTimes(1);
    expect(shown).toEqual([['Refused', false], [OUTCOME_UNKNOWN_TEXT, true]]);
  });
});
