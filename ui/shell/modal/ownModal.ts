import { getContext, setContext } from 'svelte';
import { derived, readable, type Readable } from 'svelte/store';
import { modalStack, type ModalId } from './modalStack';

const KEY = Symbol('modal-id');

/** Called by the layer that draws one entry: everything inside it belongs to that entry. */
export function provideModalId(id: ModalId): void {
  setContext(KEY, id);
}

/** The id of the dialog this component is drawn in, if any (read during component setup). */
export function ownModalId(): ModalId | undefined {
  return getContext<ModalId | undefined>(KEY);
}

export interface OwnModal {
  readonly id: ModalId | undefined;
  /** Closes this dialog by its id (never whatever else is on top); false while it is held. */
  close(): boolean;
  /** True while this dialog's request runs. */
  readonly held: Readable<boolean>;
}

/** The closing handle of the dialog this component is drawn in; read during component setup. */
export function ownModal(id: ModalId | undefined = ownModalId()): OwnModal {
  return {
    id,
    close: () => (id === undefined ? false : modalStack.closeById(id)),
    held: id === undefined ? readable(false) : derived(modalStack.held, (set) => set.has(id)),
  };
}
