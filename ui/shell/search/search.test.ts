import { get } from 'svelte/store';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { modalStack, openModal, type ModalView } from '../modal';
import { createCompanySearchBus } from './companySearchBus';
import { createSearchPopup, type SearchFunction } from './searchPopup';
import { createTopBarSearch } from './topBarSearch';

interface Row {
  code: string;
}

/** A search whose answers the test releases one by one, in any order. */
function controllableSearch() {
  const calls: Array<{ text: string; signal: AbortSignal; answer: (rows: Row[]) => void }> = [];
  const fn: SearchFunction<Row> = (text, signal) =>
    new Promise<Row[]>((resolve) => calls.push({ text, signal, answer: resolve }));
  return { fn: vi.fn(fn), calls };
}

const key = (name: string) => new KeyboardEvent('keydown', { key: name, cancelable: true, bubbles: true });
const rows = (...codes: string[]) => codes.map((code) => ({ code }));

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  modalStack.clear();
});

describe('search popup', () => {
  it('three keystrokes within 300 ms send one search, for the three letters', async () => {
    const search = controllableSearch();
    const popup = createSearchPopup<Row>({ onSearch: search.fn });
    expect(search.fn).toHaveBeenCalledTimes(1);
    expect(search.fn).toHaveBeenLastCalledWith('', expect.any(AbortSignal));
    popup.setSearch('b');
    vi.advanceTimersByTime(100);
    popup.setSearch('bb');
    vi.advanceTimersByTime(100);
    popup.setSearch('bbc');
    vi.advanceTimersByTime(299);
    expect(search.fn).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(search.fn).toHaveBeenCalledTimes(2);
    expect(search.fn).toHaveBeenLastCalledWith('bbc', expect.any(AbortSignal));
    popup.dispose();
  });

  it('drops stale answers: a newer text cancels the search in flight and only its own answer shows', async () => {
    const search = controllableSearch();
    const popup = createSearchPopup<Row>({ onSearch: search.fn });
    popup.setSearch('bb');
    vi.advanceTimersByTime(300);
    const first = search.calls.at(-1)!;
    expect(get(popup.state).loading).toBe(true);
    popup.setSearch('bbr');
    expect(first.signal.aborted).toBe(true);
    vi.advanceTimersByTime(300);
    const second = search.calls.at(-1)!;
    second.answer(rows('BBRI'));
    await vi.advanceTimersByTimeAsync(0);
    first.answer(rows('BBCA', 'BBNI'));
    await vi.advanceTimersByTimeAsync(0);
    expect(get(popup.state)).toMatchObject({ items: rows('BBRI'), loading: false, highlight: 0, keysOn: true, visible: true });
    popup.dispose();
    expect(second.signal.aborted).toBe(false);
  });

  it('erasing back to the last text within the delay still ends in a fresh search', async () => {
    const search = controllableSearch();
    const popup = createSearchPopup<Row>({ onSearch: search.fn });
    popup.setSearch('bb');
    vi.advanceTimersByTime(300);
    popup.setSearch('bbx');
    popup.setSearch('bb');
    vi.advanceTimersByTime(300);
    search.calls.at(-1)!.answer(rows('BBCA'));
    await vi.advanceTimersByTimeAsync(0);
    expect(get(popup.state)).toMatchObject({ loading: false, keysOn: true, items: rows('BBCA') });
    popup.dispose();
  });

  it('Enter before the new text\'s results is left to the form; after them it picks the highlighted item', async () => {
    const search = controllableSearch();
    const onSelected = vi.fn();
    const popup = createSearchPopup<Row>({ onSearch: search.fn, onSelected });
    popup.setSearch('bb');
    vi.advanceTimersByTime(300);
    const early = key('Enter');
    popup.handleKey(early);
    expect(early.defaultPrevented).toBe(false);
    search.calls.at(-1)!.answer(rows('BBCA', 'BBNI', 'BBRI'));
    await vi.advanceTimersByTimeAsync(0);
    popup.handleKey(key('ArrowDown'));
    popup.handleKey(key('ArrowDown'));
    popup.handleKey(key('ArrowDown'));
    expect(get(popup.state).highlight).toBe(2);
    popup.handleKey(key('ArrowUp'));
    const enter = key('Enter');
    popup.handleKey(enter);
    expect(enter.defaultPrevented).toBe(true);
    expect(onSelected).toHaveBeenCalledWith({ code: 'BBNI' });
    popup.handleKey(key('Tab'));
    expect(onSelected).toHaveBeenCalledTimes(2);
    popup.dispose();
  });

  it('Enter with no results does nothing; Tab with an empty text keeps moving the focus', async () => {
    const search = controllableSearch();
    const onSelected = vi.fn();
    const popup = createSearchPopup<Row>({ onSearch: search.fn, onSelected, show: true });
    search.calls[0]!.answer([]);
    await vi.advanceTimersByTimeAsync(0);
    expect(get(popup.state)).toMatchObject({ visible: true, keysOn: true, items: [] });
    const tab = key('Tab');
    popup.handleKey(tab);
    expect(tab.defaultPrevented).toBe(false);
    const enter = key('Enter');
    popup.handleKey(enter);
    expect(enter.defaultPrevented).toBe(true);
    expect(onSelected).not.toHaveBeenCalled();
    popup.dispose();
  });

  it('an empty text shows no dropdown unless asked; hiding it cancels the search in flight', () => {
    const search = controllableSearch();
    const popup = createSearchPopup<Row>({ onSearch: search.fn });
    expect(get(popup.state).visible).toBe(false);
    popup.setSearch('tl');
    vi.advanceTimersByTime(300);
    expect(get(popup.state).visible).toBe(true);
    const inFlight = search.calls.at(-1)!;
    popup.setSearch('');
    vi.advanceTimersByTime(300);
    expect(inFlight.signal.aborted).toBe(true);
    expect(get(popup.state).visible).toBe(false);
    popup.dispose();
  });

  it('under an open dialog its keys do nothing and keep their default (Enter, Tab and the arrows are the dialog\'s); inside the top dialog it takes them', async () => {
    const search = controllableSearch();
    const onSelected = vi.fn();
    const place = document.createElement('div');
    document.body.appendChild(place);
    const popup = createSearchPopup<Row>({ onSearch: search.fn, onSelected, place: () => place });
    popup.setSearch('bb');
    vi.advanceTimersByTime(300);
    search.calls.at(-1)!.answer(rows('BBCA'));
    await vi.advanceTimersByTimeAsync(0);
    const id = openModal((() => {}) as unknown as ModalView);
    for (const name of ['Enter', 'Tab', 'ArrowDown', 'ArrowUp']) {
      const event = key(name);
      popup.handleKey(event);
      expect(event.defaultPrevented).toBe(false);
    }
    expect(onSelected).not.toHaveBeenCalled();
    // Drawn in that dialog's layer, it is the dialog's own popup.
    const layer = document.createElement('div');
    document.body.appendChild(layer);
    layer.appendChild(place);
    modalStack.setLayerRef(id, layer);
    const enter = key('Enter');
    popup.handleKey(enter);
    expect(enter.defaultPrevented).toBe(true);
    expect(onSelected).toHaveBeenCalledWith({ code: 'BBCA' });
    popup.dispose();
    layer.remove();
  });

  it('a click outside answers with nothing; a failing search leaves an empty list', async () => {
    const onSelected = vi.fn();
    const popup = createSearchPopup<Row>({ onSearch: () => Promise.reject(new Error('x')), onSelected, search: 'a' });
    await vi.advanceTimersByTimeAsync(0);
    expect(get(popup.state)).toMatchObject({ items: [], loading: false });
    popup.clickedOutside();
    expect(onSelected).toHaveBeenCalledWith(undefined);
    popup.dispose();
  });
});

describe('top-bar search and the bus', () => {
  function setup(showing = false) {
    const bus = createCompanySearchBus();
    const openStockWindow = vi.fn();
    let stockShowing = showing;
    const search = createTopBarSearch({ bus, openStockWindow, stockWindowShowing: () => stockShowing });
    return { bus, openStockWindow, search, setShowing: (v: boolean) => (stockShowing = v) };
  }

  it('Ctrl+K waits while a stock window from the top bar is showing', () => {
    const s = setup(true);
    s.search.shortcut();
    expect(get(s.search.state).open).toBe(false);
    s.setShowing(false);
    s.search.shortcut();
    expect(get(s.search.state)).toEqual({ open: true, text: '' });
  });

  it('a chosen company goes to the listeners in order and opens no stock window', () => {
    const s = setup();
    const got: string[] = [];
    const removeA = s.bus.onCompanySearch((c) => got.push(`a:${c}`));
    s.bus.onCompanySearch((c) => got.push(`b:${c}`));
    s.search.open();
    s.search.setText('bb');
    s.search.chosen({ code: 'BBCA' });
    expect(got).toEqual(['a:BBCA', 'b:BBCA']);
    expect(s.openStockWindow).not.toHaveBeenCalled();
    expect(get(s.search.state).open).toBe(false);
    removeA();
    s.search.open();
    s.search.chosen({ code: 'TLKM' });
    expect(got.at(-1)).toBe('b:TLKM');
    expect(got).toHaveLength(3);
  });

  it('without listeners the stock window opens; a submitted text goes as typed, an empty one nowhere', () => {
    const s = setup();
    s.search.open();
    s.search.chosen(undefined);
    expect(s.openStockWindow).not.toHaveBeenCalled();
    s.search.open();
    s.search.setText('bbca');
    s.search.submit();
    expect(s.openStockWindow).toHaveBeenCalledWith('bbca');
    s.search.open();
    s.search.submit();
    expect(s.openStockWindow).toHaveBeenCalledTimes(1);
  });

  it('losing the focus closes only an empty search', () => {
    const s = setup();
    s.search.open();
    s.search.setText('b');
    s.search.blurred();
    expect(get(s.search.state).open).toBe(true);
    s.search.setText('');
    s.search.blurred();
    expect(get(s.search.state).open).toBe(false);
  });

  it('focusSearch focuses the registered idle field; a throwing listener does not stop the next', () => {
    const bus = createCompanySearchBus();
    const field = document.createElement('input');
    document.body.appendChild(field);
    bus.setSearchField(field);
    bus.focusSearch();
    expect(document.activeElement).toBe(field);
    const after = vi.fn();
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
    bus.onCompanySearch(() => {
      throw new Error('page failed');
    });
    bus.onCompanySearch(after);
    expect(bus.deliver('ASII')).toBe(true);
    expect(after).toHaveBeenCalledWith('ASII');
    quiet.mockRestore();
    field.remove();
  });
});
