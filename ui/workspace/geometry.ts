import type { WidgetSize } from './types';

export const SNAP_REACH = 8;
export const SNAP_GAP = 6;
export const FRAME_MIN_WIDTH = 230;
export const FRAME_MIN_HEIGHT = 180;

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export type ResizeDirection = 'r' | 'b' | 'br';

/**
 * Where a dragged widget of size `m` lands when proposed at (x, y): its left edge jumps next to a right edge
 * within reach, its top edge under a bottom edge, each only where the two overlap on the other axis.
 */
export function snapPosition(others: readonly Rect[], m: WidgetSize, x: number, y: number): { x: number; y: number } {
  let snapX: number | undefined;
  let snapY: number | undefined;
  for (const o of others) {
    if (snapX !== undefined && snapY !== undefined) break;
    if (snapX === undefined && Math.abs(x - (o.x + o.w)) <= SNAP_REACH) {
      const overlap = y + m.h - o.y;
      if (overlap >= 0 && overlap <= o.h + m.h) snapX = o.x + o.w;
    }
    if (snapY === undefined && Math.abs(y - (o.y + o.h)) <= SNAP_REACH) {
      const overlap = x + m.w - o.x;
      if (overlap >= 0 && overlap <= o.w + m.w) snapY = o.y + o.h;
    }
  }
  return { x: snapX === undefined ? x : snapX + SNAP_GAP, y: snapY === undefined ? y : snapY + SNAP_GAP };
}

/** The frame's minimum: its kind's, never below the frame's own. */
export function frameMinSize(minSize?: Partial<WidgetSize>): WidgetSize {
  return { w: Math.max(minSize?.w ?? FRAME_MIN_WIDTH, FRAME_MIN_WIDTH), h: Math.max(minSize?.h ?? FRAME_MIN_HEIGHT, FRAME_MIN_HEIGHT) };
}

/** The size a frame is drawn at: the record's, raised to the minimum. A size that is no number counts as 0. */
export function shownSize(size: WidgetSize, min: WidgetSize): WidgetSize {
  const n = (v: number) => (Number.isFinite(v) ? v : 0);
  return { w: Math.max(n(size.w), min.w), h: Math.max(n(size.h), min.h) };
}

/** The size a resize handle gives for a pointer at `pointer` (canvas coordinates). */
export function resizeTo(direction: ResizeDirection, frame: Rect, pointer: { x: number; y: number }, min: WidgetSize): WidgetSize {
  const w = direction === 'b' ? frame.w : Math.abs(pointer.x - frame.x);
  const h = direction === 'r' ? frame.h : Math.abs(pointer.y - frame.y);
  return { w: Math.max(w, min.w), h: Math.max(h, min.h) };
}

/** A client position in the coordinates of a scrolling canvas. */
export function toCanvas(canvas: { getBoundingClientRect(): DOMRect; scrollLeft: number; scrollTop: number }, cx: number, cy: number) {
  const box = canvas.getBoundingClientRect();
  return { x: cx - box.left + canvas.scrollLeft, y: cy - box.top + canvas.scrollTop };
}

/** The place of a new widget: the middle of the window, never left of or above the canvas. */
export function centerOnWindow(w: number, h: number, view: { width: number; height: number }): { x: number; y: number } {
  return { x: Math.max(0, view.width / 2 - w / 2), y: Math.max(0, view.height / 2 - h / 2) };
}
