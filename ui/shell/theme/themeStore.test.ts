import { get, writable } from 'svelte/store';
import { beforeEach, describe, expect, it } from 'vitest';
import { createThemeStore, THEME_NAMES } from './themeStore';
import { bindDocumentTheme } from './documentTheme';

beforeEach(() => localStorage.clear());

describe('themeStore', () => {
  it('offers the four names in order', () => expect(THEME_NAMES).toEqual(['light', 'dark', 'black', 'system']));

  it.each([
    [null, 'dark', 'dark'],
    ['light', 'light', 'light'],
    ['black', 'black', 'black'],
    ['purple', 'dark', 'dark'],
    ['', 'dark', 'dark'],
    ['system', 'system', 'light'],
  ])('a stored %j reads as %s and resolves to %s', (stored, preference, resolved) => {
    if (stored !== null) localStorage.setItem('theme', stored);
    const store = createThemeStore(writable('light'));
    expect(store.userTheme.value).toBe(preference);
    expect(localStorage.getItem('theme')).toBe(preference);
    expect(store.name.value).toBe(resolved);
  });

  it('"system" follows the operating system while open', () => {
    const system = writable<'dark' | 'light'>('dark');
    const store = createThemeStore(system);
    store.setUserTheme('system');
    const names: string[] = [];
    const stop = store.name.subscribe((n) => names.push(n));
    system.set('light');
    system.set('dark');
    expect(names).toEqual(['dark', 'light', 'dark']);
    expect(localStorage.getItem('theme')).toBe('system');
    stop();
  });

  it('counts only "light" as light', () => {
    const store = createThemeStore(writable('light'));
    const cases = [['light', true], ['dark', false], ['black', false]] as const;
    for (const [name, light] of cases) {
      store.setUserTheme(name);
      expect(get(store.isLight)).toBe(light);
    }
  });

  it('ignores names outside the list', () => {
    const store = createThemeStore(writable('light'));
    store.setUserTheme('black');
    store.setUserTheme('purple' as never);
    expect(store.userTheme.value).toBe('black');
  });
});

describe('document theme attributes', () => {
  it('writes the resolved theme and scheme and rewrites them on change', () => {
    const system = writable<'dark' | 'light'>('dark');
    const store = createThemeStore(system);
    store.setUserTheme('system');
    const root = document.createElement('html');
    const stop = bindDocumentTheme(root, store);
    expect([root.getAttribute('data-theme'), root.getAttribute('data-scheme')]).toEqual(['dark', 'dark']);
    system.set('light');
    expect([root.getAttribute('data-theme'), root.getAttribute('data-scheme')]).toEqual(['light', 'light']);
    store.setUserTheme('black');
    expect([root.getAttribute('data-theme'), root.getAttribute('data-scheme')]).toEqual(['black', 'dark']);
    stop();
    store.setUserTheme('light');
    expect(root.getAttribute('data-theme')).toBe('black');
  });
});
