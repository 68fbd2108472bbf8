import type { Component } from 'svelte';
import { derived, get, writable, type Readable } from 'svelte/store';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type ModalView = Component<any>;

/**
 * How long a dialog stays held for one request. The back end sets no time-out of its own, and a request that
 * never answers must not leave a dialog that cannot be closed.
 */
export const HELD_REQUEST_BOUND_MS = 30_000;

const BOUND_REACHED = 'TimeoutError';

/** Whether this signal was aborted because its request passed the bound (not by the user or the page). */
export function isBoundReached(signal: AbortSignal | undefined): boolean {
  const reason = signal?.aborted ? (signal.reason as { name?: unknown } | undefined) : undefined;
  return reason?.name === BOUND_REACHED;
}
export type ModalId = number | string;

export interface ModalOptions {
  /** A click on the backdrop may close the dialog (default true). */
  dismissible?: boolean;
  /** Only the dialog's own action closes it: no backdrop, Escape or back event (default false). */
  actionClose?: boolean;
  /** A fixed id: while a dialog with that id is open, opening it again adds nothing. */
  modalId?: ModalId;
  [prop: string]: unknown;
}

export interface ModalEntry {
  Element: ModalView;
  props: Record<string, unknown> & { modalId: ModalId };
  modalId: ModalId;
  dismissible: boolean;
  actionClose: boolean;
}

/** What asks the top dialog to close: each source has its own rule. */
export type CloseRequest = 'backdrop' | 'escape' | 'back';

export interface ModalStack {
  /** The open entries, bottom first. */
  readonly entries: Readable<ModalEntry[]>;
  /** Number of open entries. */
  readonly length: Readable<number>;
  /** True while any dialog is open; key bindings beneath a dialog read it. */
  readonly isDialogOpen: Readable<boolean>;
  /** Outer element of the topmost open layer, or null. */
  readonly activeModalRef: Readable<HTMLElement | null>;
  open(view: ModalView, options?: ModalOptions): ModalId;
  /** Removes the topmost entry unless it is held; nothing with an empty stack. */
  close(): void;
  /** Removes the entry with that id when it is still open and not held. */
  closeById(id: ModalId): boolean;
  /** Removes every entry, held ones too: for a test's end, where no answer is awaited any more. */
  clear(): void;
  /** Applies the closing rules to the topmost entry; true when it was removed. */
  requestClose(source: CloseRequest): boolean;
  /**
   * While held, nothing closes the dialog, neither Escape, the backdrop, the back event nor its own buttons:
   * its request is on its way and the form behind must not be told "not sent" before the answer. Holds count:
   * each `true` needs its `false`.
   */
  holdOpen(id: ModalId, held: boolean): void;
  /**
   * Holds the dialog while `task` runs and releases it once `task` has settled, or at the bound, where the
   * task's signal is aborted with a time-out (`isBoundReached`) and the dialog may close again.
   */
  whileHeld<T>(id: ModalId | undefined, task: (signal: AbortSignal) => Promise<T>, boundMs?: number): Promise<T>;
  /** The ids held open right now. */
  readonly held: Readable<ReadonlySet<ModalId>>;
  isOpen(id: ModalId): boolean;
  /** Runs once when the entry leaves the stack, whatever removed it. */
  onRemoved(id: ModalId, callback: () => void): void;
  /** Records a layer's outer element (null when it goes). */
  setLayerRef(id: ModalId, el: HTMLElement | null): void;
}

export function createModalStack(): ModalStack {
  const entries = writable<ModalEntry[]>([]);
  const refs = writable<Map<ModalId, HTMLElement>>(new Map());
  const removedCallbacks = new Map<ModalId, Array<() => void>>();
  // Several requests may hold one dialog (a company window's order and its amendment): it goes free with the last.
  const holds = new Map<ModalId, number>();
  const held = writable<ReadonlySet<ModalId>>(new Set());
  const setHolds = (id: ModalId, count: number) => {
    if (count > 0) holds.set(id, count);
    else holds.delete(id);
    const on = count > 0;
    held.update((set) => {
      if (set.has(id) === on) return set;
      const next = new Set(set);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  };
  const isHeld = (id: ModalId) => (holds.get(id) ?? 0) > 0;
  let counter = 0;

  const notifyRemoved = (removed: ModalEntry[]) => {
    for (const entry of removed) {
      setHolds(entry.modalId, 0);
      const callbacks = removedCallbacks.get(entry.modalId);
      removedCallbacks.delete(entry.modalId);
      callbacks?.forEach((cb) => cb());
    }
  };

  const remove = (predicate: (entry: ModalEntry, index: number, all: ModalEntry[]) => boolean) => {
    const current = get(entries);
    const removed = current.filter(predicate);
    if (removed.length === 0) return false;
    entries.set(current.filter((e, i, all) => !predicate(e, i, all)));
    notifyRemoved(removed);
    return true;
  };

  const isOpen = (id: ModalId) => get(entries).some((e) => e.modalId === id);

  const stack: ModalStack = {
    entries: { subscribe: entries.subscribe },
    length: derived(entries, (list) => list.length),
    isDialogOpen: derived(entries, (list) => list.length > 0),
    activeModalRef: derived([entries, refs], ([list, map]) => {
      const top = list[list.length - 1];
      return top ? (map.get(top.modalId) ?? null) : null;
    }),

    open(view, options = {}) {
      const { dismissible = true, actionClose = false, modalId: fixedId, ...rest } = options;
      if (fixedId !== undefined && isOpen(fixedId)) return fixedId;
      const modalId = fixedId ?? ++counter;
      const entry: ModalEntry = {
        Element: view,
        props: { ...rest, modalId },
        modalId,
        dismissible: dismissible && !actionClose,
        actionClose,
      };
      entries.update((list) => [...list, entry]);
      return modalId;
    },

    close() {
      remove((e, i, all) => i === all.length - 1 && !isHeld(e.modalId));
    },

    closeById(id) {
      return remove((e) => e.modalId === id && !isHeld(id));
    },

    clear() {
      remove(() => true);
    },

    requestClose(source) {
      const list = get(entries);
      const top = list[list.length - 1];
      if (!top || top.actionClose || isHeld(top.modalId)) return false;
      if (source === 'backdrop' && !top.dismissible) return false;
      stack.close();
      return true;
    },

    holdOpen(id, on) {
      const count = holds.get(id) ?? 0;
      if (on && isOpen(id)) setHolds(id, count + 1);
      else if (!on && count > 0) setHolds(id, count - 1);
    },

    async whileHeld(id, task, boundMs = HELD_REQUEST_BOUND_MS) {
      const controller = new AbortController();
      let holding = false;
      const release = () => {
        if (!holding || id === undefined) return;
        holding = false;
        stack.holdOpen(id, false);
      };
      if (id !== undefined && isOpen(id)) {
        stack.holdOpen(id, true);
        holding = true;
      }
      const bound = setTimeout(() => {
        controller.abort(new DOMException('No answer within the bound', BOUND_REACHED));
        release();
      }, boundMs);
      try {
        return await task(controller.signal);
      } finally {
        clearTimeout(bound);
        release();
      }
    },

    held: { subscribe: held.subscribe },

    isOpen,

    onRemoved(id, callback) {
      if (!isOpen(id)) return;
      const list = removedCallbacks.get(id) ?? [];
      list.push(callback);
      removedCallbacks.set(id, list);
    },

    setLayerRef(id, el) {
      refs.update((map) => {
        const next = new Map(map);
        if (el) next.set(id, el);
        else next.delete(id);
        return next;
      });
    },
  };
  return stack;
}

/** The window's one modal stack. */
export const modalStack = createModalStack();

/** Readable "a dialog is open" state of this window. */
export const dialogOpen: Readable<boolean> = modalStack.isDialogOpen;

export function openModal(view: ModalView, options?: ModalOptions): ModalId {
  return modalStack.open(view, options);
}

export function closeModal(): void {
  modalStack.close();
}

export function closeModalById(id: ModalId): boolean {
  return modalStack.closeById(id);
}

export function holdModalOpen(id: ModalId, held: boolean): void {
  modalStack.holdOpen(id, held);
}

export function whileModalHeld<T>(
  id: ModalId | undefined,
  task: (signal: AbortSignal) => Promise<T>,
  boundMs?: number,
): Promise<T> {
  return modalStack.whileHeld(id, task, boundMs);
}
