import { describe, expect, it } from 'vitest';
import { applyColorFallbacks, withAlpha } from './colors';
import { THEME_PALETTES } from './palettes';

describe('withAlpha', () => {
  it.each([
    ['#abc', 0.5, '#aabbcc80'],
    ['#abcd', 0.5, '#aabbcc80'],
    ['#AABBCC', 0.1, '#AABBCC1a'],
    ['#aabbccdd', 1, '#aabbccff'],
    ['#aabbcc', 0, '#aabbcc00'],
    ['#aabbcc', -1, '#aabbcc00'],
    ['#abcde', 0.5, '#abcde'],
    ['rgba(10, 20, 30, 0.5)', 2, 'rgba(10, 20, 30, 1)'],
    ['rgb(10, 20, 30)', 0.25, 'rgba(10, 20, 30, 0.25)'],
    ['rgb(168 85 247)', 0.5, 'rgb(168 85 247 / 0.5)'],
    ['rgb(168 85 247 / 0.9)', 0.5, 'rgb(168 85 247 / 0.5)'],
    ['oklch(62% 0.16 253)', 0.7, 'oklch(62% 0.16 253 / 0.7)'],
    ['oklch(62% 0.16 253 / 0.3)', 0.7, 'oklch(62% 0.16 253 / 0.7)'],
    ['red', 0.5, 'red'],
    ['var(--p)', 0.5, 'var(--p)'],
  ])('%s at %s gives %s', (colour, alpha, result) => expect(withAlpha(colour, alpha)).toBe(result));
});

describe('applyColorFallbacks', () => {
  it('does nothing where oklch works', () => {
    const root = document.createElement('div');
    applyColorFallbacks(THEME_PALETTES.dark, { supported: true, root });
    expect(root.getAttribute('style')).toBeNull();
  });

  it('writes every fallback from the palette where oklch does not work', () => {
    const root = document.createElement('div');
    const palette = THEME_PALETTES.light;
    applyColorFallbacks(palette, { supported: false, root });
    const v = (name: string) => root.style.getPropertyValue(name);
    expect(v('--fallback-p')).toBe(palette.primary);
    expect(v('--fallback-b1')).toBe(palette['base-100']);
    expect(v('--fallback-erc')).toBe(palette['error-content']);
    expect(v('--fallback-inc')).toBe(palette['info-content']);
    expect(v('--ba')).toBe('#1616161a');
    expect(v('--fallback-ba')).toBe('#1616161a');
    expect(v('--bca')).toBe('#161616b3');
    expect(v('--fallback-era')).toBe('#DA000026');
    expect(v('--fallback-sua')).toBe('#008C2726');
    expect(v('--fallback-waa')).toBe('#FCB70026');
    const written = Array.from({ length: root.style.length }, (_, i) => root.style.item(i));
    expect(written).toHaveLength(27);
  });
});

describe('THEME_PALETTES', () => {
  it('keeps the black theme square and still', () => {
    const black = THEME_PALETTES.black;
    for (const key of ['--rounded-box', '--rounded-btn', '--rounded-badge', '--tab-radius'] as const) expect(parseFloat(black[key])).toBe(0);
    expect(parseFloat(black['--animation-btn'])).toBe(0);
    expect(black['--btn-focus-scale']).toBe('1');
    expect(THEME_PALETTES.dark['--rounded-badge']).toBe('1.9rem');
  });
});
