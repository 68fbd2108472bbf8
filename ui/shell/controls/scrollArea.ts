export const THUMB_RATIO = 0.1;
export const BAR_HIDE_DELAY_MS = 1200;

export interface ThumbMetrics {
  /** Thumb length, px. */
  length: number;
  /** Thumb offset within its track, px. */
  position: number;
  /** The content overflows in this direction. */
  overflows: boolean;
}

/** Thumb of one bar: 10 % of the visible length, placed in proportion to the scroll offset. */
export function thumbMetrics(scrollOffset: number, scrollLength: number, visibleLength: number): ThumbMetrics {
  const length = visibleLength * THUMB_RATIO;
  const range = scrollLength - visibleLength;
  if (!(range > 0)) return { length, position: 0, overflows: false };
  const ratio = Math.min(1, Math.max(0, scrollOffset / range));
  return { length, position: ratio * (visibleLength - length), overflows: true };
}

/** Scroll offset for a thumb dragged to `thumbPosition` (clamped to its track). */
export function scrollOffsetForThumb(thumbPosition: number, scrollLength: number, visibleLength: number): number {
  const length = visibleLength * THUMB_RATIO;
  const track = visibleLength - length;
  const range = scrollLength - visibleLength;
  if (!(track > 0) || !(range > 0)) return 0;
  const clamped = Math.min(track, Math.max(0, thumbPosition));
  return (clamped / track) * range;
}
