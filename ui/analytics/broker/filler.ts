import { getContext, setContext } from 'svelte';

/** How a view's unfilled rows look; getters, so the rows follow the view's state. */
export interface FillerLook {
  readonly skeleton: boolean;
  readonly grid: string;
  readonly columns: number;
  /** Columns whose dash stands at the start (codes); the others are figures. */
  readonly textStart: readonly number[];
  /** Spacing of the view's own rows. */
  readonly spacing?: string;
}

const KEY = Symbol('broker-filler');

export const provideFillerLook = (look: FillerLook) => setContext(KEY, look);
export const fillerLook = (): FillerLook =>
  getContext<FillerLook | undefined>(KEY) ?? { skeleton: false, grid: 'repeat(8, minmax(0, 1fr))', columns: 8, textStart: [] };
