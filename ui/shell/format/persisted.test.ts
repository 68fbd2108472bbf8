import { get } from 'svelte/store';
import { beforeEach, describe, expect, it } from 'vitest';
import { persistedValue } from './persisted';

beforeEach(() => localStorage.clear());

describe('persistedValue', () => {
  it('writes a missing key with its default (texts as they are, others as JSON)', () => {
    expect(persistedValue('zoom-val', 100).value).toBe(100);
    expect(localStorage.getItem('zoom-val')).toBe('100');
    expect(persistedValue('fit-to-screen', true).value).toBe(true);
    expect(localStorage.getItem('fit-to-screen')).toBe('true');
    expect(persistedValue('name', 'abc').value).toBe('abc');
    expect(localStorage.getItem('name')).toBe('abc');
  });

  it.each([
    ['zoom-val', '85', 100, 85],
    ['fit-to-screen', 'false', true, false],
    ['list', '[1,2]', [] as number[], [1, 2]],
    ['name', '"quoted"', 'x', '"quoted"'],
  ])('reads a stored %s', (key, stored, initial, value) => {
    localStorage.setItem(key, stored);
    expect(persistedValue<unknown>(key, initial).value).toEqual(value);
    expect(localStorage.getItem(key)).toBe(stored);
  });

  it.each([
    ['sidebar-expand', '5', true],
    ['rememberMe', '"yes"', false],
    ['fit-to-screen', 'null', true],
    ['zoom-val', '"85"', 100],
    ['zoom-val', 'true', 100],
    ['list', '{"a":1}', [] as number[]],
    ['record', '[1]', { a: 1 }],
  ])('replaces a stored %s of %s, of another kind than the default, with the default', (key, stored, initial) => {
    localStorage.setItem(key, stored);
    expect(persistedValue<unknown>(key, initial).value).toEqual(initial);
    expect(localStorage.getItem(key)).toBe(JSON.stringify(initial));
  });

  it('replaces a stored value that is not JSON with the default', () => {
    localStorage.setItem('zoom-val', '{oops');
    expect(persistedValue('zoom-val', 100).value).toBe(100);
    expect(localStorage.getItem('zoom-val')).toBe('100');
  });

  it('gives a validating function the stored text and writes its result back', () => {
    localStorage.setItem('theme', 'purple');
    const seen: Array<string | undefined> = [];
    const theme = persistedValue('theme', (stored) => {
      seen.push(stored);
      return stored === 'light' ? 'light' : 'dark';
    });
    expect(theme.value).toBe('dark');
    expect(localStorage.getItem('theme')).toBe('dark');
    expect(seen).toEqual(['purple']);

    localStorage.removeItem('other');
    persistedValue('other', (stored) => (seen.push(stored), 'x'));
    expect(seen[1]).toBeUndefined();
  });

  it('updates every reader and the storage at once', () => {
    const zoom = persistedValue('zoom-val', 100);
    const heard: number[] = [];
    const stop = zoom.subscribe((v) => heard.push(v));
    zoom.value = 75;
    zoom.update((v) => v - 5);
    expect(heard).toEqual([100, 75, 70]);
    expect(get(zoom)).toBe(70);
    expect(localStorage.getItem('zoom-val')).toBe('70');
    stop();
  });

  it('reads the key only when made', () => {
    const first = persistedValue('zoom-val', 100);
    localStorage.setItem('zoom-val', '55');
    expect(first.value).toBe(100);
    expect(persistedValue('zoom-val', 100).value).toBe(55);
  });
});
