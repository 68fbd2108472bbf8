import { describe, expect, it } from 'vitest';
import { pageCode, searchedCode, sectionOpen, SECTION_LABELS } from './chartPage';

function memoryStorage(entries: Record<string, string> = {}): Storage {
  const map = new Map(Object.entries(entries));
  return {
    get length() {
      return map.size;
    },
    clear: () => map.clear(),
    getItem: (k) => map.get(k) ?? null,
    key: (i) => [...map.keys()][i] ?? null,
    removeItem: (k) => void map.delete(k),
    setItem: (k, v) => void map.set(k, String(v)),
  };
}

describe('the watchlist page', () => {
  it.each([
    { current: 'ANTM', searched: 'bbca', next: 'BBCA' },
    { current: 'ANTM', searched: ' bknu ', next: 'BKNU' },
    { current: 'BBCA', searched: 'bbca', next: null },
    { current: 'ANTM', searched: '', next: null },
  ])('a search of "$searched" on $current makes the page show $next', ({ current, searched, next }) => {
    expect(searchedCode(current, searched)).toBe(next);
  });

  it.each([
    { stored: undefined, code: 'ANTM' },
    { stored: '', code: 'ANTM' },
    { stored: '   ', code: 'ANTM' },
    { stored: 'BBCA', code: 'BBCA' },
  ])('a stored code of $stored reads as $code', ({ stored, code }) => {
    const storage = memoryStorage(stored === undefined ? {} : { 'chart-page-code': stored });
    expect(pageCode(storage).value).toBe(code);
    expect(storage.getItem('chart-page-code')).toBe(code);
  });

  it('keeps each section under "chart-page-section-show-" and its label, open at first', () => {
    const storage = memoryStorage({ 'chart-page-section-show-Trade Book': 'false' });
    expect(SECTION_LABELS.map((label) => sectionOpen(label, storage).value)).toEqual([true, false, true, true]);
    sectionOpen('Runnig Trade', storage).set(false);
    expect(storage.getItem('chart-page-section-show-Runnig Trade')).toBe('false');
  });
});
