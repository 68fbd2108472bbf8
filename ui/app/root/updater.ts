import type { Component } from 'svelte';
import { writable, type Readable } from 'svelte/store';
import type { LazyView } from '../../shell/lazy/lazyView';

/** What the root needs of the updater: the start-up check, its latest information and its dialog. */
export interface UpdaterLink {
  check(): void;
  /** Null while no update is known; every check begins by clearing it. */
  info: Readable<{ required: boolean; ignored: boolean } | null>;
  /** Shown as a dialog that only its own buttons close; a lazy view loads on first use. */
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  dialog: Component<any> | LazyView;
  /** The date ("yyyy-MM-dd") of the last check, for the daily and idle checks; unset before any. */
  lastCheckDate?: Readable<string | null | undefined>;
}

const link = writable<UpdaterLink | null>(null);

/**
 * The updater connects itself here. Until something connects, the root starts no update check and
 * never blanks the page for a required update.
 */
export function connectUpdater(updater: UpdaterLink): () => void {
  link.set(updater);
  return () => link.update((current) => (current === updater ? null : current));
}

export const updaterLink: Readable<UpdaterLink | null> = { subscribe: link.subscribe };

interface ModalOps<Id> {
  open(view: UpdaterLink['dialog'], options: { actionClose: boolean }): Id;
  closeById(id: Id): unknown;
}

/**
 * Shows the update dialog whenever the updater holds information the user did not ignore. A new or
 * cleared value first closes the dialog opened for the previous one, so two never stand open.
 */
export function followUpdateInfo<Id>(updater: UpdaterLink, modal: ModalOps<Id>): () => void {
  let opened: { id: Id } | null = null;
  return updater.info.subscribe((info) => {
    if (opened) {
      modal.closeById(opened.id);
      opened = null;
    }
    if (info && !info.ignored) opened = { id: modal.open(updater.dialog, { actionClose: true }) };
  });
}
