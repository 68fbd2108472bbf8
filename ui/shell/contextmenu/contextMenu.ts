import { writable, type Readable } from 'svelte/store';
import type { FloatingAnchor } from '../floating/place';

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

/**
 * The side a menu opens to from its point: upward when the room below is at most its rows and two more,
 * leftward when the room to the right is at most its width.
 */
export function menuPlacement(point: Point, items: number, window: { width: number; height: number }): 'bottom-start' | 'bottom-end' | 'top-start' | 'top-end' {
  const up = window.height - point.y <= (items + 2) * MENU_ROW_PX;
  const left = window.width - point.x <= MENU_WIDTH_PX;
  return `${up ? 'top' : 'bottom'}-${left ? 'end' : 'start'}`;
}

const state = writable<ContextMenuState | null>(null);

/** The open menu of this window, or null when closed. */
export const contextMenu: Readable<ContextMenuState | null> = { subscribe: state.subscribe };

/** Opens the menu at a point; an open menu is replaced; an empty list does nothing. */
export function openContextMenu(point: Point, items: ContextMenuItem[], origin?: Element | null): void {
  if (items.length === 0) return;
  state.set({ point: { ...point }, items: [...items], ...(origin ? { origin } : {}) });
}

/**
 * What the open menu stands beside: the point where it opened, kept at the same place on the element it was
 * opened from, so it moves with that element (a window that changes size, a list that scrolls).
 */
export function menuAnchor(menu: ContextMenuState): FloatingAnchor {
  const from = menu.origin;
  if (!from) return menu.point;
  const at = from.getBoundingClientRect();
  const [dx, dy] = [menu.point.x - at.left, menu.point.y - at.top];
  return {
    of: from,
    at: () => {
      const now = from.getBoundingClientRect();
      return { x: now.left + dx, y: now.top + dy };
    },
  };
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
