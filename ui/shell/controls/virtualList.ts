export interface ListWindowInput {
  scrollTop: number;
  viewportHeight: number;
  itemHeight: number;
  itemCount: number;
}

export interface ListWindow {
  /** Rows that fit the viewport, plus one for a partly shown row. */
  visibleCount: number;
  /** Index of the first drawn item. */
  first: number;
  /** Number of drawn items. */
  drawn: number;
  /** Offset of the drawn block from the top, px. */
  offset: number;
  /** Height of the spacer holding every item, px. */
  totalHeight: number;
  /** Filler rows below a list shorter than the viewport. */
  placeholders: number;
  /** False when the list is shorter than the viewport. */
  scrollable: boolean;
  /** The last drawn row is the list's last item. */
  atEnd: boolean;
}

export function visibleRowCount(viewportHeight: number, itemHeight: number): number {
  if (!(itemHeight > 0)) return 0;
  return Math.ceil(Math.max(0, viewportHeight) / itemHeight) + 1;
}

export function computeListWindow({ scrollTop, viewportHeight, itemHeight, itemCount }: ListWindowInput): ListWindow {
  const visibleCount = visibleRowCount(viewportHeight, itemHeight);
  const count = Math.max(0, itemCount);
  const scrollable = visibleCount <= count;
  const rawFirst = itemHeight > 0 ? Math.floor(Math.max(0, scrollTop) / itemHeight) : 0;
  // A list shorter than its window does not scroll, so it always starts at its first item.
  const first = scrollable ? Math.min(rawFirst, Math.max(0, count - 1)) : 0;
  const drawn = Math.max(0, Math.min(visibleCount, count - first));
  return {
    visibleCount,
    first,
    drawn,
    offset: first * itemHeight,
    totalHeight: itemHeight * count,
    placeholders: scrollable ? 0 : visibleCount - count,
    scrollable,
    atEnd: drawn > 0 && first + drawn === count,
  };
}

/**
 * Calls back when the end comes into view, and again while it stays in view whenever the number of items
 * changed (a page that arrived still fits the box, or rows were folded away). Leaving the end arms it again.
 */
export function createEndReachedTracker(onEndReached: () => void) {
  let firedAt: number | undefined;
  return {
    update(atEnd: boolean, itemCount = 0) {
      if (!atEnd) firedAt = undefined;
      else if (firedAt !== itemCount) {
        firedAt = itemCount;
        onEndReached();
      }
    },
  };
}

/**
 * Keys for keyed rows that never repeat: a key seen before in the same list (a back end may send the same id
 * twice) is made unique with its position.
 */
export function uniqueKeys<T>(items: readonly T[], keyOf: (item: T, index: number) => unknown, from = 0): string[] {
  const seen = new Set<string>();
  return items.map((item, k) => {
    let key = String(keyOf(item, from + k));
    while (seen.has(key)) key = `${key}\u0000${from + k}`;
    seen.add(key);
    return key;
  });
}

export type ScrollToPosition = 'center' | 'bottom' | (string & {});

export interface ListScroll {
  idx: number;
  position?: ScrollToPosition;
  behavior?: ScrollBehavior;
}

/** The scroll offset that shows row `idx`: centred by default, at the bottom, or at the top for any other position. */
export function scrollOffsetFor(
  { idx, position = 'center' }: ListScroll,
  itemHeight: number,
  viewportHeight: number,
): number {
  const base = idx * itemHeight;
  if (position === 'center') return base - (viewportHeight / 2 - itemHeight / 2);
  if (position === 'bottom') return base - (viewportHeight - itemHeight);
  return base;
}
