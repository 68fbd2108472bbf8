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
  /** The element it was opened from: a menu opened inside a dialog belongs to that dialog. */
  origin?: Element | null;
}

export const MENU_WIDTH_PX = 170;
export const MENU_ROW_PX = 30;

const state = writable<ContextMenuState | null>(null);

/** The open menu of this window, or null when closed. */
export const contextMenu: Readable<ContextMenuState | null> = { subscribe: state.subscribe };

/** Opens the menu at a point; an open menu is replaced; an empty list does nothing. */
export function openContextMenu(point: Point, items: ContextMenuItem[], origin?: Element | null): void {
  if (items.length === 0) return;
  state.set({ point: { ...point }, items: [...items], ...(origin ? { origin } : {}) });
}

export function closeContextMenu(): void {
  state.set(null);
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
