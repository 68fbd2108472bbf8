export {
  THEME_NAMES,
  THEME_KEY,
  themeStore,
  systemThemeStore,
  createThemeStore,
  resolveTheme,
  validateTheme,
  isThemePreference,
  type ThemeStore,
  type ThemePreference,
} from './themeStore';
export {
  THEME_PALETTES,
  COLOR_ROLES,
  PLAIN_VARIABLES,
  SHAPE_VARIABLES,
  CORPORATE_ACTION_PURPLE,
  UNUSUAL_ACTIVITY_PINK,
  type ThemeName,
  type ThemePalette,
  type ColorRole,
} from './palettes';
export { OKLCH_SUPPORTED, applyColorFallbacks, withAlpha } from './colors';
export { useThemePalette, PALETTE_DELAY_MS } from './themePalette';
export {
  useDisplayScaling,
  fitZoomToMonitor,
  createDisplayScaling,
  steppedZoom,
  fittedZoom,
  clampZoom,
  ZOOM_MIN,
  ZOOM_MAX,
  ZOOM_STEP,
  FIT_TO_SCREEN_KEY,
  ZOOM_KEY,
  type DisplayScaling,
  type ScalingHost,
} from './displayScaling';
export { bindDocumentTheme, followSystemColorScheme } from './documentTheme';
