import type { Readable } from 'svelte/store';

/** Counted idle seconds (after the detector's 10 s) before the sign-in page checks for an update. */
export const IDLE_UPDATE_CHECK_SECONDS = 20;

export interface IdleUpdateCheckDeps {
  idle: Readable<boolean>;
  idleTime: Readable<number>;
  /** "yyyy-MM-dd" of the updater's last finished check; empty before the first. */
  lastCheckDate: () => string;
  today: () => string;
  check: () => void;
}

/**
 * A sign-in page left open over midnight checks again once it has been idle long enough: once per idle
 * spell, when the last check was on another day. Returns the function that stops it.
 */
export function startIdleUpdateCheck(deps: IdleUpdateCheckDeps): () => void {
  let tested = false;
  const stopIdle = deps.idle.subscribe((idle) => {
    if (!idle) tested = false;
  });
  const stopTime = deps.idleTime.subscribe((seconds) => {
    if (tested || seconds < IDLE_UPDATE_CHECK_SECONDS) return;
    tested = true;
    const last = deps.lastCheckDate();
    if (last !== '' && last !== deps.today()) deps.check();
  });
  return () => {
    stopTime();
    stopIdle();
  };
}
