import { get, writable } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import { avatarFontSize, avatarInitials } from './avatar';
import { acceptsTabClick } from './tabs';
import { rolesAllow } from './roles';
import { FILE_TYPE_ACCEPT, acceptFor, isTooLarge, SIZE_LIMIT_TEXT } from './upload';
import { scrollOffsetForThumb, thumbMetrics } from './scrollArea';
import { ICON_REGISTRY, hasIcon } from './iconRegistry';
import { coreIcon, loadIcon } from './iconCore';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadingGeometry } from './loadingGeometry';
import { connectSessionGate, hasTradingSession, requestTradeLogin, userPrivileges } from './sessionGate';
import { formatBytes } from '../format';

describe('avatar initials', () => {
  it.each([
    ['budi', 'B', 60],
    ['Budi Santoso', 'BS', 45],
    ['budi santoso wijaya', 'BS', 45],
    ['  siti  ', 'S', 60],
  ])('%s gives %s at size %i', (name, initials, size) => {
    expect(avatarInitials(name)).toBe(initials);
    expect(avatarFontSize(avatarInitials(name))).toBe(size);
  });
  it.each([[42], [{ code: 'BKNU' }], [['B', 'S']]])('is empty for a name that is no text: %j', (name) => {
    expect(avatarInitials(name)).toBe('');
  });
  it('is empty without a name', () => {
    expect(avatarInitials(undefined)).toBe('');
  });
});

describe('tab clicks', () => {
  it.each([
    { tab: { value: 'b' }, current: 'a', accepts: true },
    { tab: { value: 'a' }, current: 'a', accepts: false },
    { tab: { value: 'b', disabled: true }, current: 'a', accepts: false },
  ])('$tab.value over current $current: $accepts', ({ tab, current, accepts }) => {
    expect(acceptsTabClick(tab, current)).toBe(accepts);
  });
});

describe('role gate', () => {
  it.each([
    { roles: 'user', privileges: [], shows: true },
    { roles: ['research'], privileges: ['research'], shows: true },
    { roles: ['research', 'admin'], privileges: ['admin'], shows: true },
    { roles: 'research', privileges: ['admin'], shows: false },
    { roles: [], privileges: ['admin'], shows: false },
    { roles: undefined, privileges: ['admin'], shows: false },
  ])('$roles with $privileges: $shows', ({ roles, privileges, shows }) => {
    expect(rolesAllow(roles, privileges)).toBe(shows);
  });
});

describe('session gate defaults and connection', () => {
  it('has no user and no trading session until the session connects', () => {
    expect(get(userPrivileges)).toEqual([]);
    expect(get(hasTradingSession)).toBe(false);
    expect(() => requestTradeLogin()).not.toThrow();

    const trading = writable(false);
    const openPin = vi.fn();
    const disconnect = connectSessionGate({
      privileges: writable(['research']),
      hasTradingSession: trading,
      requestTradeLogin: openPin,
    });
    expect(get(userPrivileges)).toEqual(['research']);
    trading.set(true);
    expect(get(hasTradingSession)).toBe(true);
    requestTradeLogin();
    expect(openPin).toHaveBeenCalledOnce();

    disconnect();
    expect(get(hasTradingSession)).toBe(false);
  });
});

describe('upload dialog rules', () => {
  it('maps every file type to its accept text', () => {
    expect(FILE_TYPE_ACCEPT).toEqual({
      pdf: '.pdf',
      image: 'image/*',
      video: 'video/*',
      audio: 'audio/*',
      document: '.doc,.docx,.xls,.xlsx,.ppt,.pptx,.txt,.csv',
      archive: '.zip,.rar,.7z,.tar,.gz',
      json: '.json',
    });
    expect(acceptFor(undefined)).toBeUndefined();
  });
  it('a 150,000-byte file over a 102400 limit is too large, with the limit as 100 KB', () => {
    expect(isTooLarge({ size: 150_000 }, 102_400)).toBe(true);
    expect(isTooLarge({ size: 102_400 }, 102_400)).toBe(false);
    expect(isTooLarge(null, 102_400)).toBe(false);
    expect(SIZE_LIMIT_TEXT + formatBytes(102_400)).toBe('File too large, size limit: 100 KB');
  });
});

describe('scroll bar thumbs', () => {
  it.each([
    { offset: 0, scroll: 1000, visible: 200, position: 0 },
    { offset: 400, scroll: 1000, visible: 200, position: 90 },
    { offset: 800, scroll: 1000, visible: 200, position: 180 },
  ])('offset $offset of $scroll in $visible: thumb at $position', ({ offset, scroll, visible, position }) => {
    const m = thumbMetrics(offset, scroll, visible);
    expect(m.length).toBe(20);
    expect(m.position).toBeCloseTo(position);
    expect(scrollOffsetForThumb(m.position, scroll, visible)).toBeCloseTo(offset);
  });
  it('does not overflow when everything is visible, and clamps a dragged thumb', () => {
    expect(thumbMetrics(0, 200, 200).overflows).toBe(false);
    expect(scrollOffsetForThumb(500, 1000, 200)).toBe(800);
    expect(scrollOffsetForThumb(-5, 1000, 200)).toBe(0);
  });
});

describe('icons and loading picture', () => {
  it('keys every icon as set:name and knows unknown keys are absent', () => {
    expect(Object.keys(ICON_REGISTRY)).toHaveLength(213);
    expect(Object.keys(ICON_REGISTRY).every((k) => /^lucide:[a-z0-9-]+$/.test(k))).toBe(true);
    expect(hasIcon('lucide:x')).toBe(true);
    expect(hasIcon('lucide:no-such-icon')).toBe(false);
    expect(hasIcon('toString')).toBe(false);
    expect(hasIcon(undefined)).toBe(false);
  });
  it('has a drawing for every icon key the product code names', () => {
    const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
    const sources = (dir: string): string[] =>
      readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
        const path = join(dir, e.name);
        if (e.isDirectory()) return e.name === 'dist' || e.name === 'test-support' || e.name === 'testing' ? [] : sources(path);
        return /\.(ts|svelte)$/.test(e.name) && !/\.test(-view)?\.|\.test\.ts$/.test(e.name) ? [path] : [];
      });
    const used = new Set(sources(uiDir).flatMap((file) => readFileSync(file, 'utf8').match(/lucide:[a-z0-9-]+/g) ?? []));
    expect(used.size).toBeGreaterThan(150);
    const missing = [...used].filter((key) => !hasIcon(key));
    expect(missing).toEqual([]);
    for (const key of used) expect(ICON_REGISTRY[key]!.length, key).toBeGreaterThan(0);
  });
  it('loads a drawing from the first-screen group and from the rest, and nothing for an unknown key', async () => {
    expect(coreIcon('lucide:x')).toBe(ICON_REGISTRY['lucide:x']);
    expect(coreIcon('lucide:search')).toBeUndefined();
    expect(await loadIcon('lucide:search')).toBe(ICON_REGISTRY['lucide:search']);
    expect(await loadIcon('lucide:wallet')).toBe(ICON_REGISTRY['lucide:wallet']);
    expect(await loadIcon('lucide:no-such-icon')).toBeUndefined();
    expect(await loadIcon('hasOwnProperty')).toBeUndefined();
  });
  it.each([
    ['lg', { ringRadius: 115, ringStroke: 40, ovalCx: 190, ovalRx: 78, ovalRy: 50 }],
    ['md', { ringRadius: 80, ringStroke: 30, ovalCx: 170, ovalRx: 58, ovalRy: 30 }],
    ['sm', { ringRadius: 40, ringStroke: 15, ovalCx: 165, ovalRx: 28, ovalRy: 15 }],
  ] as const)('%s geometry', (size, g) => {
    expect(loadingGeometry(size)).toEqual(g);
  });
});
