import type { Component } from 'svelte';
import { writable, type Readable } from 'svelte/store';
import type { FloatingAnchor } from '../floating/place';

export type PopupView = Component<any>; // eslint-disable-line @typescript-eslint/no-explicit-any
export type PopupSide = 'left' | 'right';
/** The element that asked (the popup stands beside it) or a point [x, y]. */
export type PopupAnchor = Element | [number, number];

export interface FloatingPopup {
  props: Record<string, unknown>;
  Element: PopupView;
  modalId: string | number;
  anchor: FloatingAnchor;
  /** For a point anchor: the element it was asked from, if known. */
  origin: Element | null;
  side: PopupSide;
  width: number;
}

export interface OpenPopupOptions {
  pos: PopupAnchor;
  width: number;
  side?: PopupSide;
  modalId?: string | number;
  origin?: Element | null;
  [prop: string]: unknown;
}

export function createFloatingPopups() {
  const list = writable<FloatingPopup[]>([]);
  let current: FloatingPopup[] = [];
  list.subscribe((v) => (current = v));
  let counter = 0;

  return {
    popups: { subscribe: list.subscribe } as Readable<FloatingPopup[]>,
    /** The popup's id, or -1 when one with the same `modalId` is open. */
    open(Element: PopupView, { pos, width, side = 'left', modalId, origin = null, ...props }: OpenPopupOptions): string | number {
      if (modalId !== undefined && current.some((p) => p.modalId === modalId)) return -1;
      const id = modalId ?? `popup-${++counter}`;
      const anchor: FloatingAnchor = Array.isArray(pos) ? { x: pos[0], y: pos[1] } : pos;
      list.update((l) => [...l, { props, Element, modalId: id, anchor, origin, side, width }]);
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

const windowPopups = createFloatingPopups();
export const floatingPopups = windowPopups.popups;
export const openFloatingPopup = windowPopups.open;
export const closeFloatingPopup = windowPopups.close;
