import { describe, expect, it } from 'vitest';
import { formatDate } from './date';

// 26 June 2026, 15:04:05 local time.
const afternoon = new Date(2026, 5, 26, 15, 4, 5);

describe('formatDate by pattern', () => {
  it.each([
    ['yyyy-MM-dd', afternoon, '2026-06-26'],
    ['dd/MM/yyyy', afternoon, '26/06/2026'],
    ['dd/MM/yyyy HH:mm:ss', afternoon, '26/06/2026 15:04:05'],
    ['HH:mm:ss', afternoon, '15:04:05'],
    ['hh:mm:ss a', afternoon, '03:04:05 PM'],
    ['yyyy-MM-dd hh:mm:ss a', afternoon, '2026-06-26 03:04:05 PM'],
    ['h:mm a', new Date(2026, 0, 2, 9, 7), '9:07 AM'],
    ['hh:mm:ss a', new Date(2026, 0, 2, 0, 30), '12:30:00 AM'],
    ['hh:mm a', new Date(2026, 0, 2, 12, 0), '12:00 PM'],
  ])('%s', (format, date, text) => expect(formatDate(date, { format })).toBe(text));

  it('uses yyyy-MM-dd by default and reads epoch milliseconds and texts', () => {
    expect(formatDate(afternoon.getTime())).toBe('2026-06-26');
    expect(formatDate('2026-06-26T15:04:05')).toBe('2026-06-26');
  });

  it('replaces each token only once', () => expect(formatDate(afternoon, { format: 'dd dd' })).toBe('26 dd'));
});

describe('formatDate by locale', () => {
  const at = new Date(2026, 5, 26, 15, 4);
  it.each([
    [{ lang: 'en-US' }, 'Jun 26, 2026'],
    [{ lang: 'id-ID' }, '26 Jun 2026'],
    [{ lang: 'en-US', time: 'numeric' }, 'Jun 26, 2026, 3:04 PM'],
    [{ lang: 'id-ID', time: 'numeric' }, '26 Jun 2026, 15.04'],
    [{ lang: 'en-US', year: 'hide' }, 'Jun 26'],
    [{ lang: 'en-US', day: 'hide' }, 'Jun 2026'],
  ] as const)('%j', (options, text) => expect(formatDate(at, options)).toBe(text));

  it('adds seconds only when asked', () => {
    expect(formatDate(new Date(2026, 5, 26, 15, 4, 5), { lang: 'en-US', time: 'numeric', second: true })).toBe('Jun 26, 2026, 3:04:05 PM');
  });
});

describe('formatDate placeholder', () => {
  it.each([[undefined], [null], [''], [0], ['not a date'], [{}], [Number.NaN]])('%j gives the placeholder', (input) => {
    expect(formatDate(input as never)).toBe('-');
    expect(formatDate(input as never, { placeholder: 'n/a' })).toBe('n/a');
  });
});
