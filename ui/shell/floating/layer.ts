import { get } from 'svelte/store';
import { modalStack, type ModalId } from '../modal/modalStack';
import { claimEscapeRelease } from '../keys/escapeRelease';
import { Z_INDEX_LEVELS } from '../zindex';

/**
 * The window's floating layer: menus, popups and tooltips. Each box is drawn outside the page's
 * transformed or clipping parents, in the layer of the dialog it was opened from (above that dialog,
 * below any dialog opened after it) or, opened from the page, above the top bar and below every dialog.
 * A press outside a box closes it, Escape closes the topmost one first, and a box opened from a dialog
 * closes with that dialog.
 */
export interface FloatingEntry {
  node: HTMLElement;
  /** The dialog it was opened from, or null from the page. */
  owner: ModalId | null;
  /** The box it was opened from (a menu inside a popup), whose presses it belongs to. */
  parent: FloatingEntry | null;
  close: () => void;
  /** Presses on these do not close it (its trigger). */
  keepOn: () => Array<Element | null | undefined>;
  /** Closed by a press outside and by Escape (false for tooltips). */
  dismissible: boolean;
  /** Escape closes it (when dismissible). */
  escape: boolean;
}

const open: FloatingEntry[] = [];
let pageRoot: HTMLElement | null = null;
let unsubscribe: (() => void) | null = null;

/** The page-level container (mounted once by the root); without one, the body. */
export function setFloatingRoot(el: HTMLElement | null): void {
  pageRoot = el;
}

const layerIdOf = (el: Element | null | undefined): string | null =>
  el?.closest?.('[data-modal-layer]')?.getAttribute('data-modal-layer') ?? null;

function dialogIndex(id: ModalId | string | null): number {
  if (id === null) return -1;
  return get(modalStack.entries).findIndex((e) => String(e.modalId) === String(id));
}

function topDialog(): ModalId | null {
  const list = get(modalStack.entries);
  return list.length ? list[list.length - 1].modalId : null;
}

/** The open box that holds an element, innermost (latest) first. */
export function entryHolding(el: Node | null | undefined): FloatingEntry | null {
  if (!el) return null;
  for (let i = open.length - 1; i >= 0; i--) if (open[i].node.contains(el)) return open[i];
  return null;
}

export interface Origin {
  owner: ModalId | null;
  parent: FloatingEntry | null;
  container: HTMLElement;
}

/**
 * Where a box opened from `from` belongs. An element inside a box belongs with it; inside a dialog, to that
 * dialog's layer. Without an element (a point), to the topmost dialog, if any.
 */
export function originOf(from: Element | null | undefined): Origin {
  const parent = entryHolding(from);
  if (parent) return { owner: parent.owner, parent, container: parent.node.parentElement ?? document.body };
  const layer = from?.closest?.('[data-modal-layer]') as HTMLElement | null | undefined;
  const list = get(modalStack.entries);
  if (layer) {
    const entry = list.find((e) => String(e.modalId) === layer.getAttribute('data-modal-layer'));
    if (entry) return { owner: entry.modalId, parent: null, container: layer };
  }
  if (!from && list.length) {
    const top = list[list.length - 1].modalId;
    const el = document.querySelector(`[data-modal-layer="${CSS.escape(String(top))}"]`) as HTMLElement | null;
    if (el) return { owner: top, parent: null, container: el };
  }
  return { owner: null, parent: null, container: pageRoot?.isConnected ? pageRoot : document.body };
}

/** The stacking level a box takes in its container. */
export const floatingZ = (owner: ModalId | null): number => (owner === null ? Z_INDEX_LEVELS.navbarMenu : Z_INDEX_LEVELS.modalContent);

function isAbove(entry: FloatingEntry, target: Element): boolean {
  // Inside a box opened from this one.
  for (let e = entryHolding(target); e; e = e.parent) if (e === entry) return true;
  // Inside a dialog opened after the box's own (a confirmation it asked for), or a toast.
  const layer = layerIdOf(target);
  if (layer !== null && dialogIndex(layer) > dialogIndex(entry.owner)) return true;
  return !!target.closest('[data-toast-stack]');
}

function onPress(e: Event) {
  const target = e.target instanceof Element ? e.target : null;
  if (!target) return;
  for (const entry of [...open].reverse()) {
    if (!entry.dismissible || !open.includes(entry)) continue;
    if (entry.node.contains(target)) continue;
    if (entry.keepOn().some((el) => el?.contains(target))) continue;
    if (isAbove(entry, target)) continue;
    entry.close();
  }
}

function onKeydown(e: KeyboardEvent) {
  if (e.key !== 'Escape' || e.defaultPrevented) return;
  const top = topDialog();
  for (let i = open.length - 1; i >= 0; i--) {
    const entry = open[i];
    if (!entry.dismissible || !entry.escape) continue;
    // A box under the topmost dialog leaves the key to that dialog.
    if (entry.owner !== top) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    // Dialogs close on the release: the release of a key the layer took is its own too, also once the box is gone.
    claimEscapeRelease();
    entry.close();
    return;
  }
}

function closeOrphans() {
  for (const entry of [...open]) {
    if (entry.owner !== null && !modalStack.isOpen(entry.owner)) entry.close();
  }
}

function listen(on: boolean) {
  const f = on ? window.addEventListener : window.removeEventListener;
  f('pointerdown', onPress, true);
  f('keydown', onKeydown, true);
  if (on) unsubscribe = modalStack.entries.subscribe(closeOrphans);
  else {
    unsubscribe?.();
    unsubscribe = null;
  }
}

/** Adds a box to the layer; the returned function takes it off. */
export function register(entry: FloatingEntry): () => void {
  if (open.length === 0) listen(true);
  open.push(entry);
  return () => {
    const i = open.indexOf(entry);
    if (i < 0) return;
    open.splice(i, 1);
    if (open.length === 0) listen(false);
  };
}

/** The open boxes, bottom first (for tests and diagnostics). */
export const openFloating = (): readonly FloatingEntry[] => open;
