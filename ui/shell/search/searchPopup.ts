import { get, writable, type Readable } from 'svelte/store';
import { useDebouncedValue } from '../format/debounce';
import { runLayerKey } from '../keys/layerKeys';

export const SEARCH_DEBOUNCE_MS = 300;

export type SearchFunction<T> = (text: string, signal: AbortSignal) => Promise<T[]>;

export interface SearchPopupOptions<T> {
  search?: string;
  show?: boolean;
  onSearch: SearchFunction<T>;
  onSelected?: (item: T | undefined) => void;
  /** The dropdown's element: decides whether an open dialog covers it. */
  place?: () => Node | null | undefined;
  /** Brings row `index` into view (nearest edge) after the highlight moved. */
  reveal?: (index: number) => void;
}

export interface SearchPopupState<T> {
  items: T[];
  loading: boolean;
  /** Index of the highlighted row; -1 without items. */
  highlight: number;
  /** Enter, Tab and the arrows are taken only while this is on. */
  keysOn: boolean;
  /** The dropdown is drawn. */
  visible: boolean;
}

export interface SearchPopupController<T> {
  readonly state: Readable<SearchPopupState<T>>;
  /** The field's text changed. */
  setSearch(text: string): void;
  setShow(show: boolean): void;
  setHighlight(index: number): void;
  /** A row was clicked. */
  choose(item: T): void;
  /** A click outside the dropdown and its exceptions. */
  clickedOutside(): void;
  /** The document's keydown while the popup lives: Enter, Tab and the arrows, only while its layer is the topmost. */
  handleKey(event: KeyboardEvent): void;
  dispose(): void;
}

/**
 * The typeahead's rules. Every change of the text cancels the search in flight and switches the keys off;
 * the text settled for 300 ms starts one new search. Only the newest search can deliver: an answer whose
 * signal was cancelled meanwhile is dropped, whatever the search function did with the signal.
 */
export function createSearchPopup<T>(options: SearchPopupOptions<T>): SearchPopupController<T> {
  let search = options.search ?? '';
  let show = options.show ?? false;
  // Each typed text is its own settled value: typing and erasing back to the last text within the delay
  // still ends in a search, since the change already cancelled the one before.
  const debounced = useDebouncedValue<{ text: string }>({ text: search }, SEARCH_DEBOUNCE_MS);
  const state = writable<SearchPopupState<T>>({ items: [], loading: false, highlight: -1, keysOn: false, visible: false });
  let pending: AbortController | null = null;
  let disposed = false;

  const patch = (next: Partial<SearchPopupState<T>>) => state.update((s) => ({ ...s, ...next }));
  const isVisible = () => debounced.debounceValue.value.text !== '' || show;

  const cancelPending = () => {
    pending?.abort();
    pending = null;
  };

  const run = async (text: string) => {
    cancelPending();
    const controller = new AbortController();
    pending = controller;
    patch({ loading: true });
    let items: T[] = [];
    try {
      items = await options.onSearch(text, controller.signal);
    } catch {
      items = [];
    }
    if (controller.signal.aborted || disposed) return;
    pending = null;
    const list = Array.isArray(items) ? items : [];
    patch({ items: list, loading: false, highlight: list.length > 0 ? 0 : -1, keysOn: true });
  };

  const updateVisibility = () => {
    const visible = isVisible();
    if (get(state).visible && !visible) cancelPending();
    patch({ visible });
  };

  const stopDebounced = debounced.debounceValue.subscribe(({ text }) => {
    if (disposed) return;
    updateVisibility();
    void run(text);
  });

  const move = (by: number) => {
    const { items, highlight } = get(state);
    if (items.length === 0) return;
    const next = Math.min(items.length - 1, Math.max(0, highlight + by));
    patch({ highlight: next });
    options.reveal?.(next);
  };

  return {
    state: { subscribe: state.subscribe },

    setSearch(text) {
      if (text === search) return;
      search = text;
      cancelPending();
      patch({ keysOn: false });
      debounced.value.set({ text });
    },

    setShow(next) {
      show = next;
      updateVisibility();
    },

    setHighlight(index) {
      const { items } = get(state);
      if (index >= 0 && index < items.length) patch({ highlight: index });
    },

    choose(item) {
      options.onSelected?.(item);
    },

    clickedOutside() {
      options.onSelected?.(undefined);
    },

    handleKey(event) {
      // Beneath a dialog the keys are the dialog's, defaults included; arrows held down keep moving.
      runLayerKey(
        options.place?.(),
        event,
        () => {
          const s = get(state);
          if (!s.keysOn) return false;
          const key = event.key;
          if (key !== 'Enter' && key !== 'Tab' && key !== 'ArrowDown' && key !== 'ArrowUp') return false;
          if (key === 'Tab' && search === '') return false;
          if (key === 'ArrowDown') move(1);
          else if (key === 'ArrowUp') move(-1);
          else {
            const item = s.items[s.highlight];
            if (s.highlight >= 0 && item !== undefined) options.onSelected?.(item);
          }
          return true;
        },
        { once: [] },
      );
    },

    dispose() {
      if (disposed) return;
      disposed = true;
      stopDebounced();
      debounced.destroy();
      cancelPending();
    },
  };
}
