import { describe, expect, it } from 'vitest';
import { failureText } from './failureText';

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
