import { APP_VERSION } from '../config/build';

/** The version without a pre-release suffix ("2.1.0-rc.1" -> "2.1.0"); the build's own by default. */
export function versionCore(version: string = APP_VERSION): string {
  return version.split('-')[0];
}

export type WidgetSizeClass = 'lg' | 'md' | 'sm' | 'xs';

/** Widgets pick their compact layouts by their width. */
export function widgetSizeClass(width?: number | null): WidgetSizeClass {
  if (width == null || width > 380) return 'lg';
  if (width > 320) return 'md';
  if (width >= 300) return 'sm';
  return 'xs';
}
