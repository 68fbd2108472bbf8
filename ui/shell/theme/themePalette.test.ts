import { writable } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { THEME_PALETTES, type ThemeName } from './palettes';
import { useThemePalette } from './themePalette';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function nameStore(initial: ThemeName) {
  const inner = writable(initial);
  let value = initial;
  return {
    subscribe: inner.subscribe,
    set: (next: ThemeName) => inner.set((value = next)),
    get value() {
      return value;
    },
  };
}

describe('useThemePalette', () => {
  it('follows a theme change only after 300 ms without further change', () => {
    const name = nameStore('dark');
    const palette = useThemePalette(name);
    const heard: string[] = [];
    const stop = palette.subscribe((p) => heard.push(p.primary));
    expect(palette.data).toBe(THEME_PALETTES.dark);
    name.set('light');
    vi.advanceTimersByTime(200);
    name.set('black');
    vi.advanceTimersByTime(299);
    expect(palette.data).toBe(THEME_PALETTES.dark);
    vi.advanceTimersByTime(1);
    expect(palette.data).toBe(THEME_PALETTES.black);
    expect(heard).toEqual([THEME_PALETTES.dark.primary, THEME_PALETTES.black.primary]);
    stop();
    name.set('light');
    vi.advanceTimersByTime(1000);
    expect(heard).toHaveLength(2);
  });
});
