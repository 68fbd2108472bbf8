import { describe, expect, it } from 'vitest';
import { browserIconKey, buildDateOf, buildIdOf, isUpToDate, osIconKey } from './about';

it.each([
  ['16f036a.2026-06-26', '16f036a', 'Jun 26, 2026'],
  ['16f036a.2026-01-01', '16f036a', 'Jan 01, 2026'],
  ['16f036a', '16f036a', ''],
  ['', '', ''],
])('build revision %j: id %j, date %j', (rev, id, date) => {
  expect(buildIdOf(rev)).toBe(id);
  expect(buildDateOf(rev)).toBe(date);
});

it.each([
  ['Chrome', 'chrome'],
  ['Microsoft Edge', 'edge'],
  ['Opera', 'opera'],
  ['Safari', 'safari'],
  ['Firefox', 'firefox'],
  ['Chromium', 'globe'],
  ['Epiphany', 'globe'],
  [undefined, 'globe'],
])('browser %j draws %s', (name, key) => {
  expect(browserIconKey(name)).toBe(key);
});

it.each([
  ['Windows', 'windows'],
  ['macOS', 'apple'],
  ['Linux', 'linux'],
  ['Chrome OS', 'desktop'],
  [undefined, 'desktop'],
])('system %j draws %s', (name, key) => {
  expect(osIconKey(name)).toBe(key);
});

describe('the about page status', () => {
  const offer = { version: '1.2.0' };
  it.each([
    [true, true, null, false],
    [true, true, offer, false],
    [true, false, null, true],
    [true, false, offer, false],
    [false, true, null, true],
    [false, true, offer, true],
    [false, false, null, true],
    [false, false, offer, false],
  ])('host %s, loading %s, offer %j: up to date %s', (host, loading, info, upToDate) => {
    expect(isUpToDate({ host, loading, info })).toBe(upToDate);
  });
});
