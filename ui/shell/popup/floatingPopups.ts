import type { Component } from 'svelte';
import { writable, type Readable } from 'svelte/store';

export type PopupView = Component<any>; // eslint-disable-line @typescript-eslint/no-explicit-any
export type PopupSide = 'left' | 'right';
export type PopupAnchor = Element | [number, number];

export interface FloatingPopup {
  props: Record<string, unknown>;
  Element: PopupView;
  modalId: string | number;
  pos: [number, number];
  width: number;
}

/** The height a popup is kept clear of the window's bottom edge by. */
export const POPUP_BOTTOM_ROOM = 230;

export interface Box {
  left: number;
  right: number;
  top: number;
}

/**
 * Where a popup of `width` goes beside an anchor box: on the asked side, else on the other one when it
 * would leave the window; its top at the anchor's, lifted to keep 230 px above the bottom. The result always
 * lies inside the window (never negative), also when the window is narrower or lower than the popup.
 */
export function placePopup(box: Box, width: number, side: PopupSide, inner: { width: number; height: number }): [number, number] {
  let x: number;
  if (side === 'left') {
    x = box.left - width - 2;
    if (x < 0) x = box.right + 2;
  } else {
    x = box.right + 2;
    if (x + width > inner.width) x = box.left - width - 2;
  }
  let y = box.top;
  if (y + POPUP_BOTTOM_ROOM > inner.height) y = inner.height - POPUP_BOTTOM_ROOM;
  x = Math.max(0, Math.min(x, inner.width - width));
  y = Math.max(0, Math.min(y, inner.height - 1));
  return [Math.round(x), Math.round(y)];
}

export interface OpenPopupOptions {
  pos: PopupAnchor;
  width: number;
  side?: PopupSide;
  modalId?: string | number;
  [prop: string]: unknown;
}

export function createFloatingPopups(win: () => { width: number; height: number } = () => ({ width: innerWidth, height: innerHeight })) {
  const list = writable<FloatingPopup[]>([]);
  let current: FloatingPopup[] = [];
  list.subscribe((v) => (current = v));
  let counter = 0;

  return {
    popups: { subscribe: list.subscribe } as Readable<FloatingPopup[]>,
    /** The popup's id, or -1 when one with the same `modalId` is open. */
    open(Element: PopupView, { pos, width, side = 'left', modalId, ...props }: OpenPopupOptions): string | number {
      if (modalId !== undefined && current.some((p) => p.modalId === modalId)) return -1;
      const id = modalId ?? `popup-${++counter}`;
      const at = Array.isArray(pos) ? clampPoint(pos, width, win()) : placePopup(pos.getBoundingClientRect(), width, side, win());
      list.update((l) => [...l, { props, Element, modalId: id, pos: at, width }]);
      return id;
    },
    close(id: string | number) {
      list.update((l) => l.filter((p) => p.modalId !== id));
    },
    closeAll() {
      list.set([]);
    },
  };
}

/** A point is used as it stands, only brought inside the window. */
function clampPoint([x, y]: [number, number], width: number, inner: { width: number; height: number }): [number, number] {
  return [Math.max(0, Math.min(x, inner.width - width)), Math.max(0, Math.min(y, inner.height - 1))];
}

const windowPopups = createFloatingPopups();
export const floatingPopups = windowPopups.popups;
export const openFloatingPopup = windowPopups.open;
export const closeFloatingPopup = windowPopups.close;
