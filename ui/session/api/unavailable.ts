import { page } from './page';

/** How many reloads in a row this window made for a 503 answer; kept in its session storage. */
export const UNAVAILABLE_RELOADS_KEY = 'app-503-reloads';
/** The pause before the second reload in a row; it doubles with each further one up to the longest. */
export const FIRST_REPEAT_DELAY_MS = 5000;
export const LONGEST_REPEAT_DELAY_MS = 60000;
/** Beyond this the pause stays the longest anyway; a stored count above it is taken as it. */
const COUNT_CAP = 32;

function storage(): Storage | undefined {
  try {
    return window.sessionStorage;
  } catch {
    return undefined;
  }
}

function readCount(): number {
  let text: string | null | undefined;
  try {
    text = storage()?.getItem(UNAVAILABLE_RELOADS_KEY);
  } catch {
    text = null;
  }
  // Stored text may have been changed by hand: anything but a count reads as none.
  if (!text || !/^\d{1,6}$/.test(text)) return 0;
  return Math.min(Number(text), COUNT_CAP);
}

function writeCount(count: number): void {
  try {
    if (count > 0) storage()?.setItem(UNAVAILABLE_RELOADS_KEY, String(count));
    else storage()?.removeItem(UNAVAILABLE_RELOADS_KEY);
  } catch {
    /* storage refused: the next load counts from none */
  }
}

/** The pause before the reload that follows `count` earlier ones in a row: none, then 5 s doubling to 60 s. */
export function unavailableReloadDelay(count: number): number {
  if (count <= 0) return 0;
  return Math.min(FIRST_REPEAT_DELAY_MS * 2 ** (count - 1), LONGEST_REPEAT_DELAY_MS);
}

let reloadRequested = false;

/**
 * Reloads the page for a 503 answer. A back end that keeps answering 503 would otherwise reload every
 * window without a pause, so reloads in a row are spaced; several answers of one page make one reload.
 */
export function reloadForUnavailable(): void {
  if (reloadRequested) return;
  reloadRequested = true;
  const fire = () => {
    writeCount(readCount() + 1);
    page.reload();
  };
  const delay = unavailableReloadDelay(readCount());
  if (delay === 0) fire();
  else setTimeout(fire, delay);
}

/** A good answer: the back end is back, so the next 503 reloads at once again. */
export function noteAvailable(): void {
  writeCount(0);
}
