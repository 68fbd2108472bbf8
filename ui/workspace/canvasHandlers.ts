import type { WidgetData, WidgetInstance } from './types';
import { snapPosition } from './geometry';
import type { WorkspaceStore } from './WorkspaceStore';

/** What the canvas hands each widget element. */
export interface WidgetHandlers {
  onMove(x: number, y: number): void;
  onMoveStart(): void;
  onMoveEnd(start: { x: number; y: number }): void;
  onResize(w: number, h: number): void;
  onclick(): void;
  onclose(): void;
  onDataChange(next: WidgetData | ((old: WidgetData | undefined) => WidgetData)): void;
}

/**
 * Turns one widget's moves, resizes, clicks, closes and settings changes into changes of its record.
 * `drawn` tells which widgets are on the canvas: only those are snapped to.
 */
export function widgetHandlers(store: WorkspaceStore, id: string, drawn: (w: WidgetInstance) => boolean): WidgetHandlers {
  const find = () => store.selected.value?.widgets.find((w) => w.id === id);
  // Settings written as the widget goes with its workspace belong to that workspace, not the next one.
  let home = store.selectedValue.value;
  const homeId = () => {
    if (home && store.data.value.some((w) => w.id === home && w.widgets.some((x) => x.id === id))) return home;
    return (home = store.selectedValue.value);
  };
  const frontUnlessTop = (w: WidgetInstance) => {
    if (w.z !== store.lastWidgetIdx.value) store.bringToFront(id);
  };
  return {
    onMove(x, y) {
      const me = find();
      if (!me) return;
      const others = store.selected.value!.widgets.filter((o) => o.id !== id && drawn(o));
      const at = snapPosition(others, me, x, y);
      store.updateWidget(id, (w) => ({ ...w, x: at.x, y: at.y }));
    },
    onMoveStart() {
      const me = find();
      if (me) frontUnlessTop(me);
    },
    onMoveEnd(start) {
      const me = find();
      if (!me || (me.x === start.x && me.y === start.y)) return;
      if (me.x < 0 || me.y < 0) store.updateWidget(id, (w) => ({ ...w, x: Math.max(0, w.x), y: Math.max(0, w.y) }));
      store.setSaveTimer();
    },
    onResize(w, h) {
      const me = find();
      if (!me || (me.w === w && me.h === h)) return;
      store.updateWidget(id, (old) => ({ ...old, w, h }));
      store.setSaveTimer();
      frontUnlessTop(me);
    },
    onclick() {
      const me = find();
      if (!me) return;
      if (me.z === store.lastWidgetIdx.value && store.lastFrontWidget.value) return;
      store.bringToFront(id);
    },
    onclose() {
      store.removeWidget(id);
      store.setSaveTimer();
    },
    onDataChange(next) {
      const workspace = homeId();
      if (workspace) store.changeWidgetData(workspace, id, (old) => (typeof next === 'function' ? next(old) : next));
    },
  };
}

/** The properties the canvas gives each widget element; all but `data` and `onDataChange` go on to its frame. */
export interface WidgetElementProps extends WidgetHandlers {
  id: string;
  parent: HTMLElement | undefined;
  data: WidgetData | undefined;
  size: { w: number; h: number };
  position: { x: number; y: number; z: number };
  /** The widget brought to the front last: its frame shows the primary outline and its close button. */
  front: boolean;
}
