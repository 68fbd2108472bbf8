import { describe, expect, it } from 'vitest';
import { formatReleaseNotes } from './releaseNotes';
import { isIgnoredToday, putOffText, updateTargetKey } from './putOff';

describe('formatReleaseNotes', () => {
  it.each([
    ['', []],
    ['  \n\n ', []],
    [
      '# Big release\nFaster charts\n\nNew ladder\n## Fixes',
      [
        { class: 'text-xl font-bold', message: 'Big release' },
        { class: 'font-medium', message: 'Faster charts\nNew ladder' },
        { class: 'text-lg font-bold', message: 'Fixes' },
      ],
    ],
    [
      '### three\n#### four\n###### six\n####### seven',
      [
        { class: 'text-base font-bold', message: 'three' },
        { class: 'text-xl font-bold', message: 'four' },
        { class: 'text-xl font-bold', message: 'six' },
        { class: 'font-medium', message: '####### seven' },
      ],
    ],
    // A "#" without a blank after it, or without text, is paragraph text.
    ['#tag\n#\n   # spaced  ', [{ class: 'font-medium', message: '#tag\n#' }, { class: 'text-xl font-bold', message: 'spaced' }]],
    ['  one \r\n two', [{ class: 'font-medium', message: 'one\ntwo' }]],
  ])('%j', (text, blocks) => {
    expect(formatReleaseNotes(text)).toEqual(blocks);
  });
});

describe('the put-off for the day', () => {
  it.each([
    [null, '1.2.0', '2026-12-16', false],
    ['', '1.2.0', '2026-12-16', false],
    [putOffText('1.2.0', '2026-12-16'), '1.2.0', '2026-12-16', true],
    [putOffText('1.2.0', '2026-12-16'), '1.2.0', '2026-12-17', false],
    [putOffText('1.2.0', '2026-12-16'), '1.3.0', '2026-12-16', false],
    [putOffText('1.2.0-rc_1', '2026-12-16'), '1.2.0-rc_1', '2026-12-16', true],
    ['1.2.0', '1.2.0', '2026-12-16', false],
    ['garbage_', '1.2.0', '2026-12-16', false],
  ])('stored %j, offered %s on %s: %s', (stored, version, today, ignored) => {
    expect(isIgnoredToday(stored, version, today)).toBe(ignored);
  });
});

it.each([
  [{ platform: 'linux', arch: 'x86_64' }, 'linux-x86_64'],
  [{ platform: 'windows', arch: 'x86_64' }, 'windows-x86_64'],
  [{ platform: 'macos', arch: 'aarch64' }, 'darwin-aarch64'],
])('the update target of %j is %s', (facts, key) => {
  expect(updateTargetKey(facts)).toBe(key);
});
