export type ButtonSize = 'xs' | 'sm' | 'md' | 'lg' | 'wide' | 'block';

export function buttonSizeClass(size: ButtonSize): string {
  switch (size) {
    case 'xs':
      return 'dai-btn-xs';
    case 'sm':
      return 'dai-btn-sm';
    case 'lg':
      return 'dai-btn-lg';
    case 'wide':
      return 'dai-btn-wide';
    case 'block':
      return 'dai-btn-block';
    default:
      return 'dai-btn-md';
  }
}

/** The spinner matches the button; wide and block buttons are md high. */
export function spinnerSizeClass(size: ButtonSize): string {
  switch (size) {
    case 'xs':
      return 'dai-loading-xs';
    case 'sm':
      return 'dai-loading-sm';
    case 'lg':
      return 'dai-loading-lg';
    default:
      return 'dai-loading-md';
  }
}
