import { inHost as realInHost } from '../host/bridge';
import { TITLE_BAR_HEIGHT } from './breakpoints';

/** What the title bar takes of the window and which window buttons it offers. */
export class TitleBarStore {
  /** The title bar takes room: the main layout turns it on, the sign-in page off. */
  safeArea = $state(false);
  resizable = $state(true);
  #minimizable = $state(true);
  #maximizable = $state(true);
  readonly #inHost: () => boolean;

  constructor(inHost: () => boolean = realInHost) {
    this.#inHost = inHost;
  }

  /** The room the title bar takes: only in the host, and only with `safeArea`. */
  get height(): number {
    return this.#inHost() && this.safeArea ? TITLE_BAR_HEIGHT : 0;
  }

  /** Only while the window is also resizable. */
  get minimizable(): boolean {
    return this.#minimizable && this.resizable;
  }

  set minimizable(value: boolean) {
    this.#minimizable = value;
  }

  get maximizable(): boolean {
    return this.#maximizable && this.resizable;
  }

  set maximizable(value: boolean) {
    this.#maximizable = value;
  }
}

export const titleBarStore = new TitleBarStore();

export interface TitleBarControls {
  /** The title bar exists only in the host. */
  shown: boolean;
  /** The multi-window button: only in the first main window, labelled exactly "main". */
  newWindow: boolean;
  minimize: boolean;
  maximize: boolean;
}

export function titleBarControls(inHost: boolean, windowLabel: string, store: Pick<TitleBarStore, 'minimizable' | 'maximizable'>): TitleBarControls {
  return {
    shown: inHost,
    newWindow: inHost && windowLabel === 'main',
    minimize: inHost && store.minimizable,
    maximize: inHost && store.maximizable,
  };
}
