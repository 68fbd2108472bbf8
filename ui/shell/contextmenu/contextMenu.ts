import { writable, type Readable } from 'svelte/store';

export interface ContextMenuItem {
  label: string;
  icon?: string;
  onClick: () => void;
}

export interface Point {
  x: number;
  y: number;
}

export interface ContextMenuState {
  point: Point;
  items: ContextMenuItem[];
}

export const MENU_WIDTH_PX = 170;
export const MENU_ROW_PX = 30;

const state = writable<ContextMenuState | null>(null);

/** The open menu of this window, or null when closed. */
export const contextMenu: Readable<ContextMenuState | null> = { subscribe: state.subscribe };

/** Opens the menu at a point; an open menu is replaced; an empty list does nothing. */
export function openContextMenu(point: Point, items: ContextMenuItem[]): void {
  if (items.length === 0) return;
  state.set({ point: { ...point }, items: [...items] });
}

export function closeContextMenu(): void {
  state.set(null);
}

export interface MenuPlacement {
  /** CSS offsets for a fixed box: `left` or `right`, `top` or `bottom`, in px. */
  left?: number;
  right?: number;
  top?: number;
  bottom?: number;
  upward: boolean;
  leftward: boolean;
}

/**
 * The box's top-left corner sits at the point, unless the room below is at most (items + 2) rows
 * (then it is drawn upward, its bottom at the point) or the room to the right is at most the box
 * width (then it is drawn leftward, its right edge at the point).
 */
export function placeContextMenu(point: Point, itemCount: number, windowWidth: number, windowHeight: number): MenuPlacement {
  const upward = windowHeight - point.y <= (itemCount + 2) * MENU_ROW_PX;
  const leftward = windowWidth - point.x <= MENU_WIDTH_PX;
  return {
    upward,
    leftward,
    ...(upward ? { bottom: windowHeight - point.y } : { top: point.y }),
    ...(leftward ? { right: windowWidth - point.x } : { left: point.x }),
  };
}

export type AnchorPosition = 'relative' | 'pointer' | (string & {});

/**
 * Where a menu opened from a node anchors: the node's right edge at its vertical centre (or its bottom
 * with `positionY` "bottom") when `position` is unset or "relative"; otherwise the pointer.
 */
export function anchorPoint(
  rect: { right: number; top: number; bottom: number; height: number },
  pointer: Point,
  position?: AnchorPosition,
  positionY?: string,
): Point {
  if (position === undefined || position === 'relative') {
    return { x: rect.right, y: positionY === 'bottom' ? rect.bottom : rect.top + rect.height / 2 };
  }
  return { x: pointer.x, y: pointer.y };
}
