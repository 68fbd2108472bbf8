import type { LazyView } from '../shell/lazy/lazyView';
import type { WidgetData, WidgetSize } from './types';

export type WidgetGroup = 'market' | 'trade' | 'insights';

/**
 * One kind of widget. `element` is the view the canvas draws for it, loaded with its first use; it takes
 * the canvas's properties (`WidgetElementProps`) and wraps itself in a `WidgetFrame`.
 */
export interface WidgetKind {
  element: LazyView;
  label: string;
  group: WidgetGroup;
  icon?: string;
  defaultData?: WidgetData;
  defaultSize: WidgetSize;
}

export const defaultWidgetSize: WidgetSize = { w: 325, h: 396 };

/**
 * The widget kinds by key, in the order the Add Widget panel offers them. Kinds join as their views are
 * built; a saved widget of a kind not here is kept and saved, but not drawn.
 */
export const widgetKinds = new Map<string, WidgetKind>();

export const isDrawn = (name: string): boolean => widgetKinds.has(name);
