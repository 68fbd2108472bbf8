import { get, writable, type Readable } from 'svelte/store';
import { companySearchBus, type CompanySearchBus } from './companySearchBus';

export interface TopBarSearchState {
  open: boolean;
  text: string;
}

export interface TopBarSearchOptions {
  /** Opens the stock window for a code when no page takes it (the layout's `openStockWindow`). */
  openStockWindow: (code: string) => void;
  /** True while a stock window opened from the top bar is showing; the search shortcut waits for it. */
  stockWindowShowing?: () => boolean;
  bus?: CompanySearchBus;
}

export interface TopBarSearch {
  readonly state: Readable<TopBarSearchState>;
  /** A click on the idle field or its focus: opens with an empty text. */
  open(): void;
  /** Ctrl/Cmd+K: like `open`, unless a stock window from the top bar is showing. */
  shortcut(): void;
  setText(text: string): void;
  /** Escape. */
  close(): void;
  /** The open field lost the focus: only an empty search closes. */
  blurred(): void;
  /** The dropdown's answer: a company, or nothing when it closed without a choice. */
  chosen(item: { code: string } | undefined): void;
  /** The field's form was submitted: the text goes on as typed. */
  submit(): void;
}

export function createTopBarSearch(options: TopBarSearchOptions): TopBarSearch {
  const bus = options.bus ?? companySearchBus;
  const state = writable<TopBarSearchState>({ open: false, text: '' });

  const close = () => state.set({ open: false, text: '' });
  // A page that listens takes the code; otherwise it opens the stock window.
  const deliver = (code: string) => {
    if (!bus.deliver(code)) options.openStockWindow(code);
  };

  return {
    state: { subscribe: state.subscribe },
    open() {
      state.set({ open: true, text: '' });
    },
    shortcut() {
      if (options.stockWindowShowing?.()) return;
      state.set({ open: true, text: '' });
    },
    setText(text) {
      state.update((s) => ({ ...s, text }));
    },
    close,
    blurred() {
      if (get(state).text === '') close();
    },
    chosen(item) {
      close();
      if (item && typeof item.code === 'string' && item.code !== '') deliver(item.code);
    },
    submit() {
      const { text } = get(state);
      close();
      if (text !== '') deliver(text);
    },
  };
}
