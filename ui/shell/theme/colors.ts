import type { ColorRole, ThemePalette } from './palettes';

function detectOklch(): boolean {
  try {
    return typeof CSS !== 'undefined' && typeof CSS.supports === 'function' && CSS.supports('color', 'oklch(0% 0 0)');
  } catch {
    return false;
  }
}

/** Whether this web view understands oklch colours; decided once at load. */
export const OKLCH_SUPPORTED: boolean = detectOklch();

/**
 * The colour with the given opacity: oklch and rgb(a) get (or replace) their alpha component, hex colours
 * are normalised to six digits and get two alpha digits; anything else is returned unchanged.
 */
export function withAlpha(color: string, alpha: number): string {
  const a = Number.isNaN(alpha) ? 1 : Math.min(1, Math.max(0, alpha));
  const text = color.trim();

  const oklch = /^oklch\(\s*([^)]*?)\s*\)$/i.exec(text);
  if (oklch) {
    const components = oklch[1].split('/')[0].trim();
    return `oklch(${components} / ${a})`;
  }

  const rgb = /^rgba?\(\s*([^)]*?)\s*\)$/i.exec(text);
  if (rgb) {
    const body = rgb[1];
    if (body.includes(',')) {
      const [r, g, b] = body.split(',').map((part) => part.trim());
      return `rgba(${r}, ${g}, ${b}, ${a})`;
    }
    const [r, g, b] = body.split('/')[0].trim().split(/\s+/);
    return `rgb(${r} ${g} ${b} / ${a})`;
  }

  const hex = /^#([0-9a-f]{3,8})$/i.exec(text);
  if (hex && [3, 4, 6, 8].includes(hex[1].length)) {
    const digits = hex[1];
    const six =
      digits.length <= 4
        ? digits
            .slice(0, 3)
            .split('')
            .map((d) => d + d)
            .join('')
        : digits.slice(0, 6);
    return `#${six}${Math.round(a * 255).toString(16).padStart(2, '0')}`;
  }
  return color;
}

const FALLBACK_ROLES: ReadonlyArray<[string, ColorRole]> = [
  ['p', 'primary'], ['pc', 'primary-content'], ['s', 'secondary'], ['sc', 'secondary-content'],
  ['a', 'accent'], ['ac', 'accent-content'], ['n', 'neutral'], ['nc', 'neutral-content'],
  ['b1', 'base-100'], ['b2', 'base-200'], ['b3', 'base-300'], ['bc', 'base-content'],
  ['in', 'info'], ['inc', 'info-content'], ['su', 'success'], ['suc', 'success-content'],
  ['wa', 'warning'], ['wac', 'warning-content'], ['er', 'error'], ['erc', 'error-content'],
];

/**
 * On web views without oklch colours, writes the palette's hex colours into the fallback variables on the
 * document element; every colour rule of the stylesheet reads those first.
 */
export function applyColorFallbacks(
  palette: ThemePalette,
  { supported = OKLCH_SUPPORTED, root = typeof document === 'undefined' ? undefined : document.documentElement }: { supported?: boolean; root?: HTMLElement } = {},
): void {
  if (supported || !root) return;
  const style = root.style;
  for (const [token, role] of FALLBACK_ROLES) style.setProperty(`--fallback-${token}`, palette[role]);
  style.setProperty('--fallback-era', withAlpha(palette.error, 0.15));
  style.setProperty('--fallback-sua', withAlpha(palette.success, 0.15));
  style.setProperty('--fallback-waa', withAlpha(palette.warning, 0.15));
  const baseAccent = withAlpha(palette['base-content'], 0.1);
  const baseContentAccent = withAlpha(palette['base-content'], 0.7);
  style.setProperty('--fallback-ba', baseAccent);
  style.setProperty('--ba', baseAccent);
  style.setProperty('--fallback-bca', baseContentAccent);
  style.setProperty('--bca', baseContentAccent);
}
