import { ZIndex } from '../shell/zindex';
import type { WidgetInstance } from './types';

/** The widget layer's first z. */
export const WIDGET_BASE_Z = ZIndex.widget;
/** The top bar's layer: widgets are renumbered before they reach it. */
export const RENUMBER_AT = ZIndex.navbar;

export interface Stacking {
  widgets: WidgetInstance[];
  counter: number;
}

/**
 * Renumbers when the counter has reached the top bar's layer: the distinct z values from the base upward,
 * keeping the order (and shared values shared).
 */
function renumbered({ widgets, counter }: Stacking): Stacking {
  if (counter < RENUMBER_AT) return { widgets, counter };
  const order = [...new Set(widgets.map((w) => w.z))].sort((a, b) => a - b);
  const to = new Map(order.map((z, k) => [z, WIDGET_BASE_Z + k]));
  return { widgets: widgets.map((w) => ({ ...w, z: to.get(w.z)! })), counter: WIDGET_BASE_Z + order.length - 1 };
}

/**
 * The counter a workspace starts with when selected; a workspace whose widgets share one z lifts its first. A
 * saved z at or above the top bar's layer is renumbered as bringing to the front does.
 */
export function stackingOnSelect(widgets: WidgetInstance[]): Stacking {
  if (widgets.length === 0) return { widgets, counter: WIDGET_BASE_Z };
  const zs = widgets.map((w) => w.z);
  const first = zs[0]!;
  if (zs.every((z) => z === first)) {
    return renumbered({ widgets: widgets.map((w, i) => (i === 0 ? { ...w, z: first + 1 } : w)), counter: first + 1 });
  }
  return renumbered({ widgets, counter: Math.max(WIDGET_BASE_Z, ...zs) });
}

/** Raises one widget above the others, renumbering once the counter reaches the top bar's layer. */
export function stackingOnFront(widgets: WidgetInstance[], id: string, counter: number): Stacking | undefined {
  if (!widgets.some((w) => w.id === id)) return undefined;
  const next = counter + 1;
  return renumbered({ widgets: widgets.map((w) => (w.id === id ? { ...w, z: next } : w)), counter: next });
}
