import type { Action } from 'svelte/action';
import { nextFrame as animationFrame } from '../store/frame';
import { watchInView } from './inView';

export interface RovingFocusOptions {
  /** The rows, in document order (a table's `tr`, a grid line of cells). */
  rows: string;
  /** What the keyboard stops on inside a row; a row that matches it itself is its own one cell. */
  items?: string;
}

const DEFAULT_ITEMS = 'button:not([disabled]), a[href], [role="button"]:not([aria-disabled="true"]), [data-roving-item]';

/** Controls that turn Enter (or Space) into their own click. */
const clicksOnItsOwn = (el: HTMLElement) =>
  el instanceof HTMLButtonElement || el instanceof HTMLAnchorElement || el instanceof HTMLInputElement || el instanceof HTMLSelectElement;

/**
 * Makes a block of many controls (an order book, a ladder, a table) one Tab stop: the last cell used keeps
 * tabindex 0, every other cell -1, and the arrow keys move between cells, row by row and column by column.
 * Enter and Space act as a click on cells that are not buttons already. Rows drawn later (a virtual list
 * scrolling, a book updating) join as they come; moving past the last drawn row scrolls the list one row.
 */
export const rovingFocus: Action<HTMLElement, RovingFocusOptions> = (node, options) => {
  let opts = options;
  let current: HTMLElement | null = null;
  let queued = false;
  /** Where the current cell stands among all cells, and whether the focus is on it. */
  let place = 0;
  let holding = false;
  /** The row of the held cell was taken out of the page (and maybe put back): the focus went with it. */
  let taken = false;

  const itemSelector = () => opts.items ?? DEFAULT_ITEMS;
  const rows = () => [...node.querySelectorAll<HTMLElement>(opts.rows)];
  // A control drawn only under the pointer (display: none until hovered), or hidden, is no stop.
  const shown = (el: HTMLElement) => !el.closest('[hidden]') && (typeof el.checkVisibility === 'function' ? el.checkVisibility() : true);
  const cellsOf = (row: HTMLElement, visible: (el: HTMLElement) => boolean = shown): HTMLElement[] => {
    const inner = [...row.querySelectorAll<HTMLElement>(itemSelector())].filter(visible);
    if (inner.length) return inner;
    return row.matches(itemSelector()) && visible(row) ? [row] : [];
  };
  const notHidden = (el: HTMLElement) => !el.closest('[hidden]');
  const allCells = () => rows().flatMap((r) => cellsOf(r));

  // Out of view (a widget scrolled off the canvas, whose content is then not drawn) no cell is reached by the
  // keyboard: while rows stream in, new cells only leave the Tab order, and the stop is chosen again once the
  // block comes into view. Choosing it reads which cells show, which styles content the page otherwise skips.
  let inView = true;
  let staleStop = false;

  /** Nodes put in since the last refresh, and whether anything but that happened (a cell disabled or hidden,
   * new options, the block back in view): only then is the stop chosen again. */
  let added: Node[] = [];
  let whole = true;

  /** While the focus is elsewhere and the stop still stands, only new cells leave the Tab order. Choosing the
   * stop reads which cells show, a forced style and layout in the middle of a frame; a tape that puts rows in
   * several times a second would pay it each time. */
  function onlyAdded(fresh: Node[]): boolean {
    if (whole || holding || taken || !current || !current.isConnected || !node.contains(current)) return false;
    if (!inView) staleStop = true;
    const stop = `${itemSelector()}, [tabindex="0"]`;
    const lower = (cell: HTMLElement) => {
      if (cell === current || cell.getAttribute('tabindex') === '-1') return;
      const row = cell.closest<HTMLElement>(opts.rows);
      if (row && node.contains(row)) cell.setAttribute('tabindex', '-1');
    };
    for (const n of fresh) {
      if (!(n instanceof HTMLElement) || !n.isConnected) continue;
      if (n.matches(stop)) lower(n);
      for (const cell of n.querySelectorAll<HTMLElement>(stop)) lower(cell);
    }
    return true;
  }

  function refresh() {
    queued = false;
    const fresh = added;
    added = [];
    if (onlyAdded(fresh)) return;
    // The stop went with its row while the focus is elsewhere (a tape's rows pass through several times a
    // second): the next one is taken without reading which cells show, and looked at once the frame is drawn.
    const unmeasured = !whole && !holding && !taken;
    whole = false;
    let refocus = false;
    if (!inView && !holding) {
      staleStop = true;
    } else {
      staleStop = false;
      const cells = unmeasured ? rows().flatMap((r) => cellsOf(r, notHidden)) : allCells();
      const before = current;
      const gone = !!current && (!current.isConnected || !cells.includes(current));
      const moved = taken;
      taken = false;
      if (!current || gone) current = cells[Math.min(place, cells.length - 1)] ?? cells[0] ?? null;
      // A cell taken away, moved or disabled under the focus (a tape putting rows above it, a row deleted, an
      // order matched) keeps it, or hands it to the cell now at its place.
      const active = document.activeElement;
      refocus = (gone || moved) && holding && !!current && (active === document.body || active === null || active === before);
      if (current) place = Math.max(0, cells.indexOf(current));
    }
    // Hidden controls too: one that shows under the pointer later is no extra stop either; nor is a cell that
    // turned disabled while it held the stop.
    const stop = `${itemSelector()}, [tabindex="0"]`;
    const every = rows().flatMap((r) => [...r.querySelectorAll<HTMLElement>(stop), ...(r.matches(stop) ? [r] : [])]);
    for (const cell of every) {
      const want = cell === current ? '0' : '-1';
      if (cell.getAttribute('tabindex') !== want) cell.setAttribute('tabindex', want);
    }
    // After the tabindex: a row drawn just now takes no focus before it has one.
    if (refocus) current!.focus();
    if (unmeasured && current) checkAfterFrame();
  }

  let checking = false;
  let destroyed = false;
  /** A stop taken unmeasured that shows nothing (a control drawn only under the pointer) is chosen again. */
  function checkAfterFrame() {
    if (checking) return;
    checking = true;
    // After the frame's own style and layout: reading one cell then costs no forced pass.
    animationFrame(() =>
      setTimeout(() => {
        checking = false;
        if (destroyed || holding || !current || !current.isConnected || shown(current)) return;
        whole = true;
        schedule();
      }, 0),
    );
  }
  const schedule = () => {
    if (queued) return;
    queued = true;
    queueMicrotask(refresh);
  };

  function focusCell(cell: HTMLElement) {
    current = cell;
    whole = true;
    refresh();
    cell.focus();
  }

  /** Where a cell stands in its row: its position among the row's children, so gaps keep columns aligned. */
  function columnOf(row: HTMLElement, cell: HTMLElement): number {
    if (cell === row) return 0;
    let child: Element = cell;
    while (child.parentElement && child.parentElement !== row) child = child.parentElement;
    return [...row.children].indexOf(child);
  }
  function nearestByColumn(row: HTMLElement, column: number): HTMLElement | undefined {
    let best: HTMLElement | undefined;
    let bestGap = Infinity;
    for (const cell of cellsOf(row)) {
      const gap = Math.abs(columnOf(row, cell) - column);
      if (gap < bestGap) [best, bestGap] = [cell, gap];
    }
    return best;
  }

  function scrollerOf(el: HTMLElement): HTMLElement | null {
    for (let p = el.parentElement; p && p !== node.parentElement; p = p.parentElement) {
      if (p.scrollHeight > p.clientHeight + 1 && /(auto|scroll|hidden)/.test(getComputedStyle(p).overflowY)) return p;
    }
    return null;
  }
  const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));

  async function vertical(from: HTMLElement, step: 1 | -1, toEdge: boolean) {
    const list = rows().filter((r) => cellsOf(r).length);
    const row = list.find((r) => r === from || r.contains(from));
    if (!row) return;
    const column = columnOf(row, from);
    const index = list.indexOf(row);
    const target = toEdge ? list[step > 0 ? list.length - 1 : 0] : list[index + step];
    if (target && target !== row) {
      const cell = nearestByColumn(target, column);
      if (cell) focusCell(cell);
      return;
    }
    // Past the rows drawn so far: a virtual list draws the next one once scrolled.
    const scroller = scrollerOf(row);
    if (!scroller) return;
    const before = scroller.scrollTop;
    scroller.scrollTop += step * Math.max(1, row.getBoundingClientRect().height);
    if (scroller.scrollTop === before) return;
    await nextFrame();
    const again = rows().filter((r) => cellsOf(r).length);
    // A keyed list keeps the row's element while it stays drawn.
    const at = again.indexOf(row);
    const moved = at >= 0 ? again[at + step] : undefined;
    const fallback = step > 0 ? again[again.length - 1] : again[0];
    const cell = nearestByColumn(moved ?? fallback ?? row, column);
    if (cell) focusCell(cell);
  }

  function horizontal(from: HTMLElement, key: string) {
    const row = rows().find((r) => r === from || r.contains(from));
    if (!row) return;
    const cells = cellsOf(row);
    const i = cells.indexOf(from);
    const next = key === 'ArrowLeft' ? cells[i - 1] : key === 'ArrowRight' ? cells[i + 1] : key === 'Home' ? cells[0] : cells[cells.length - 1];
    if (next) focusCell(next);
  }

  function onKeydown(e: KeyboardEvent) {
    if (e.altKey || e.metaKey || e.shiftKey) return;
    const from = e.target as HTMLElement;
    if (!allCells().includes(from)) return;
    switch (e.key) {
      case 'ArrowUp':
      case 'ArrowDown':
        e.preventDefault();
        void vertical(from, e.key === 'ArrowDown' ? 1 : -1, false);
        return;
      case 'ArrowLeft':
      case 'ArrowRight':
      case 'Home':
      case 'End':
        e.preventDefault();
        if (e.ctrlKey && (e.key === 'Home' || e.key === 'End')) void vertical(from, e.key === 'End' ? 1 : -1, true);
        else if (!e.ctrlKey) horizontal(from, e.key);
        return;
      case 'Enter':
      case ' ':
        if (clicksOnItsOwn(from) || e.ctrlKey) return;
        e.preventDefault();
        from.click();
        return;
    }
  }

  function onFocusout(e: FocusEvent) {
    const target = e.target as HTMLElement;
    if (e.relatedTarget && node.contains(e.relatedTarget as Node)) return;
    // Leaving for nowhere while still drawn is a real leave; a cell removed or moved by the list stays held.
    if (e.relatedTarget) holding = false;
    else queueMicrotask(() => {
      const records = observer.takeRecords();
      if (records.length) {
        note(records);
        schedule();
      }
      if (target.isConnected && !taken && !node.contains(document.activeElement)) holding = false;
    });
  }

  function onFocusin(e: FocusEvent) {
    const target = e.target as HTMLElement;
    holding = true;
    if (target !== current && allCells().includes(target)) {
      current = target;
      refresh();
    }
  }

  function note(records: MutationRecord[]) {
    const held = holding ? current : null;
    for (const r of records) {
      if (r.type !== 'childList') whole = true;
      else for (const n of r.addedNodes) added.push(n);
      if (held) for (const n of r.removedNodes) if (n === held || n.contains(held)) taken = true;
    }
  }
  const observer = new MutationObserver((records) => {
    note(records);
    schedule();
  });
  // A cell that turns disabled or hidden (an order matched, a control put away) can no longer hold the stop.
  observer.observe(node, { childList: true, subtree: true, attributes: true, attributeFilter: ['disabled', 'hidden', 'aria-disabled'] });
  const stopWatchingView = watchInView(node, (shown) => {
    inView = shown;
    if (inView && staleStop) {
      whole = true;
      schedule();
    }
  });
  node.addEventListener('keydown', onKeydown);
  node.addEventListener('focusin', onFocusin);
  node.addEventListener('focusout', onFocusout);
  refresh();

  return {
    update(next) {
      opts = next;
      whole = true;
      schedule();
    },
    destroy() {
      destroyed = true;
      observer.disconnect();
      stopWatchingView();
      node.removeEventListener('keydown', onKeydown);
      node.removeEventListener('focusin', onFocusin);
      node.removeEventListener('focusout', onFocusout);
    },
  };
};
