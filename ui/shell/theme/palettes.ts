export type ThemeName = 'light' | 'dark' | 'black';

export const COLOR_ROLES = [
  'primary', 'primary-content', 'secondary', 'secondary-content', 'accent', 'accent-content', 'neutral', 'neutral-content',
  'base-100', 'base-200', 'base-300', 'base-content', 'info', 'info-content', 'success', 'success-content',
  'warning', 'warning-content', 'error', 'error-content',
] as const;
export type ColorRole = (typeof COLOR_ROLES)[number];

export const PLAIN_VARIABLES = ['--pa', '--g1', '--g2', '--w1', '--w2', '--w3', '--erd', '--sud', '--pd'] as const;
export const SHAPE_VARIABLES = [
  '--rounded-box', '--rounded-btn', '--rounded-badge', '--tab-radius', '--animation-btn', '--animation-input',
  '--btn-focus-scale', '--border-btn', '--tab-border',
] as const;

export type ThemePalette = Readonly<
  Record<ColorRole, string> & Record<(typeof PLAIN_VARIABLES)[number], string> & Record<(typeof SHAPE_VARIABLES)[number], string>
>;

const ROUNDED_SHAPE = {
  '--rounded-box': '0.5rem',
  '--rounded-btn': '0.25rem',
  '--rounded-badge': '1.9rem',
  '--tab-radius': '0.5rem',
  '--animation-btn': '0.25s',
  '--animation-input': '0.2s',
  '--btn-focus-scale': '0.95',
  '--border-btn': '1px',
  '--tab-border': '1px',
} as const;

const SQUARE_SHAPE = {
  ...ROUNDED_SHAPE,
  '--rounded-box': '0',
  '--rounded-btn': '0',
  '--rounded-badge': '0',
  '--tab-radius': '0',
  '--animation-btn': '0s',
  '--animation-input': '0s',
  '--btn-focus-scale': '1',
} as const;

/** The theme colours in hex, for canvas drawing and for web views without oklch colours. */
export const THEME_PALETTES: Readonly<Record<ThemeName, ThemePalette>> = {
  light: {
    primary: '#338AE8',
    'primary-content': '#FFFFFF',
    secondary: '#D77BF2',
    'secondary-content': '#2B0F2F',
    accent: '#67e8f9',
    'accent-content': '#080900',
    neutral: '#332b0a',
    'neutral-content': '#d2d0c9',
    'base-100': '#FFFFFF',
    'base-200': '#F2F2F2',
    'base-300': '#e1e5eb',
    'base-content': '#161616',
    info: '#00b0ff',
    'info-content': '#000b16',
    success: '#008C27',
    'success-content': '#FFFFFF',
    warning: '#FCB700',
    'warning-content': '#130200',
    error: '#DA0000',
    'error-content': '#FFFFFF',
    '--pa': '#FFFFFF',
    '--g1': '#FDFDFD',
    '--g2': '#F5F6F7',
    '--w1': '#F5F6F7',
    '--w2': '#FDFDFD',
    '--w3': '#F5F6F7',
    '--erd': '#ffc7c7',
    '--sud': '#c7ffcd',
    '--pd': '#b5d1ff',
    ...ROUNDED_SHAPE,
  },
  dark: {
    primary: '#3898ff',
    'primary-content': '#FFFFFF',
    secondary: '#D77BF2',
    'secondary-content': '#2B0F2F',
    accent: '#F3C96A',
    'accent-content': '#2A1A05',
    neutral: '#15294B',
    'neutral-content': '#FAFAF8',
    'base-100': '#112642',
    'base-200': '#0D1D33',
    'base-300': '#42526D',
    'base-content': '#FFFFFF',
    info: '#6BC6F3',
    'info-content': '#112C38',
    success: '#17d98c',
    'success-content': '#063422',
    warning: '#E6D112',
    'warning-content': '#2A1804',
    error: '#EA5D5F',
    'error-content': '#FFFFFF',
    '--pa': '#27629A',
    '--g1': '#173455',
    '--g2': '#050E18',
    '--w1': '#07142d',
    '--w2': '#173455',
    '--w3': '#020617',
    '--erd': '#2A0809',
    '--sud': '#0A5B3B',
    '--pd': '#192234',
    ...ROUNDED_SHAPE,
  },
  black: {
    primary: '#575757',
    'primary-content': '#D3D3D3',
    secondary: '#373737',
    'secondary-content': '#D3D3D3',
    accent: '#373737',
    'accent-content': '#D3D3D3',
    neutral: '#373737',
    'neutral-content': '#D3D3D3',
    'base-100': '#090909',
    'base-200': '#141414',
    'base-300': '#262626',
    'base-content': '#d6d6d6',
    info: '#0000ff',
    'info-content': '#C6DBFF',
    success: '#008000',
    'success-content': '#D2E6D0',
    warning: '#ffff00',
    'warning-content': '#161600',
    error: '#ff0000',
    'error-content': '#160000',
    '--pa': '#000000',
    '--g1': '#000000',
    '--g2': '#000000',
    '--w1': '#000000',
    '--w2': '#373737',
    '--w3': '#000000',
    '--erd': '#ffc7c7',
    '--sud': '#c7ffcd',
    '--pd': '#b5d1ff',
    ...SQUARE_SHAPE,
  },
};

/** Colours outside the themes. */
export const CORPORATE_ACTION_PURPLE = 'rgb(168 85 247)';
export const UNUSUAL_ACTIVITY_PINK = 'rgb(236 72 153)';
