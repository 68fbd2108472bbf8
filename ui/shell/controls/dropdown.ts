export type DropdownAlign = 'left' | 'right';

/** Left-aligned with the trigger, unless the menu would reach the window's right edge. */
export function dropdownAlign(triggerLeft: number, menuWidth: number, windowWidth: number): DropdownAlign {
  return triggerLeft + menuWidth >= windowWidth ? 'right' : 'left';
}
