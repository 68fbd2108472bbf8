export interface TabOption<T = string> {
  value: T;
  label?: string;
  icon?: string;
  disabled?: boolean;
  variant?: TabVariant;
}

export type TabVariant = 'primary' | 'success' | 'info' | 'warning' | 'error';

/** A click selects only an enabled tab other than the current one. */
export function acceptsTabClick<T>(tab: TabOption<T>, current: T | undefined): boolean {
  return !tab.disabled && tab.value !== current;
}
