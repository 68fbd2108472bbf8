import type { LazyView } from '../shell/lazy/lazyView';
import { defaultWidgetSize, drawableEntries, type WidgetGroup } from './catalogue/widgetCatalogue';
import type { WidgetData, WidgetSize } from './types';

export { defaultWidgetSize, type WidgetGroup };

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

/**
 * The widget kinds that can be drawn, by key, in the order the Add Widget panel offers them: the kinds of
 * the catalogue whose elements exist. A saved widget of a kind not here is kept and saved, but not drawn.
 */
export const widgetKinds = new Map<string, WidgetKind>(
  drawableEntries().map((e) => [e.key, { element: e.element!, label: e.label, group: e.group, icon: e.icon, defaultData: e.defaultData, defaultSize: e.defaultSize }]),
);

export const isDrawn = (name: string): boolean => widgetKinds.has(name);
