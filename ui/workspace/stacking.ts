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

/** The counter a workspace starts with when selected; a workspace whose widgets share one z lifts its first. */
export function stackingOnSelect(widgets: WidgetInstance[]): Stacking {
  if (widgets.length === 0) return { widgets, counter: WIDGET_BASE_Z };
  const zs = widgets.map((w) => w.z);
  const first = zs[0]!;
  if (zs.every((z) => z === first)) {
    return { widgets: widgets.map((w, i) => (i === 0 ? { ...w, z: first + 1 } : w)), counter: first + 1 };
  }
  return { widgets, counter: Math.max(WIDGET_BASE_Z, ...zs) };
}

/**
 * Raises one widget above the others. Once the counter reaches the top bar's layer, the distinct z values
 * are renumbered from the base upward, keeping the order (and shared values shared).
 */
export function stackingOnFront(widgets: WidgetInstance[], id: string, counter: number): Stacking | undefined {
  if (!widgets.some((w) => w.id === id)) return undefined;
  let next = counter + 1;
  let raised = widgets.map((w) => (w.id === id ? { ...w, z: next } : w));
  if (next >= RENUMBER_AT) {
    const order = [...new Set(raised.map((w) => w.z))].sort((a, b) => a - b);
    const renumbered = new Map(order.map((z, k) => [z, WIDGET_BASE_Z + k]));
    raised = raised.map((w) => ({ ...w, z: renumbered.get(w.z)! }));
    next = WIDGET_BASE_Z + order.length - 1;
  }
  return { widgets: raised, counter: next };
}
