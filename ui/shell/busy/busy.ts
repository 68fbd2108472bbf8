import { writable, type Readable } from 'svelte/store';

const flag = writable(false);

/** This window's busy flag. */
export const busy: Readable<boolean> = { subscribe: flag.subscribe };

/** Sets the busy flag and returns it; callers set it false again on every path. */
export function setBusy(on: boolean): boolean {
  flag.set(on);
  return on;
}
