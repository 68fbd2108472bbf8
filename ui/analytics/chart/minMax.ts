/** Pure placement rules of the min/max labels, apart from the canvas. */
export interface MinMaxLabel {
  text: string;
  x: number;
  y: number;
}

/** Below the minimum's point, above the maximum's. */
export const MIN_LABEL_OFFSET = 15;
export const MAX_LABEL_OFFSET = 6;

/**
 * The labels of one dataset: its minimum 15 px below the last point holding it and, when the maximum
 * differs, the maximum 6 px above the last point holding it; each label's centre is kept so that the whole
 * text lies between x = 0 and the chart area's right edge.
 */
export function placeMinMaxLabels(
  values: readonly number[],
  points: ReadonlyArray<{ x: number; y: number } | undefined>,
  right: number,
  measure: (text: string) => number,
  formatter?: (value: number) => string,
): MinMaxLabel[] {
  let minAt = -1;
  let maxAt = -1;
  values.forEach((v, i) => {
    if (typeof v !== 'number' || !Number.isFinite(v)) return;
    if (minAt < 0 || v <= values[minAt]) minAt = i;
    if (maxAt < 0 || v >= values[maxAt]) maxAt = i;
  });
  if (minAt < 0) return [];
  const label = (at: number, dy: number): MinMaxLabel | undefined => {
    const point = points[at];
    if (!point) return undefined;
    const value = values[at];
    const text = formatter ? formatter(value) : String(value);
    const half = measure(text) / 2;
    const x = Math.max(half, Math.min(point.x, right - half));
    return { text, x, y: point.y + dy };
  };
  const out: Array<MinMaxLabel | undefined> = [label(minAt, MIN_LABEL_OFFSET)];
  if (values[maxAt] !== values[minAt]) out.push(label(maxAt, -MAX_LABEL_OFFSET));
  return out.filter((l): l is MinMaxLabel => l !== undefined);
}
