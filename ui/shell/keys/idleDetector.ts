import { writable, type Readable } from 'svelte/store';
import { onOwnerDestroy } from '../format/holder';

export type IdleUnit = 'seconds' | 'minutes' | 'hours';

export interface IdleDetector {
  /** True from `timeout` ms after the last activity until the next one. */
  readonly idle: Readable<boolean>;
  /** Whole units since the detector turned idle (not since the last activity). */
  readonly idleTime: Readable<number>;
  start(): void;
  stop(): void;
  reset(): void;
}

export const IDLE_ACTIVITY_EVENTS = ['mousemove', 'mousedown', 'keydown', 'touchstart', 'scroll'] as const;

const UNIT_MS: Record<IdleUnit, number> = { seconds: 1000, minutes: 60_000, hours: 3_600_000 };

/** Seconds are recounted every second; the coarser units every ten seconds. */
export const countingPeriodMs = (unit: IdleUnit): number => (unit === 'seconds' ? 1000 : 10_000);

/** The detector without an owner: the caller stops it. Activity is listened for on `target`. */
export function createIdleDetector(timeout = 10_000, unit: IdleUnit = 'seconds', target: EventTarget = window): IdleDetector {
  const idle = writable(false);
  const idleTime = writable(0);
  const unitMs = UNIT_MS[unit] ?? UNIT_MS.seconds;
  const period = countingPeriodMs(unit);
  let running = false;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let countTimer: ReturnType<typeof setInterval> | undefined;
  let idleSince: number | null = null;

  const clearTimers = () => {
    clearTimeout(idleTimer);
    clearInterval(countTimer);
    idleTimer = undefined;
    countTimer = undefined;
  };

  const turnIdle = () => {
    idleTimer = undefined;
    idleSince = Date.now();
    idle.set(true);
    idleTime.set(0);
    countTimer = setInterval(() => {
      if (idleSince === null) return;
      idleTime.set(Math.floor((Date.now() - idleSince) / unitMs));
    }, period);
  };

  const reset = () => {
    idle.set(false);
    idleSince = null;
    clearTimers();
    idleTimer = setTimeout(turnIdle, timeout);
  };

  const onActivity = () => {
    if (running) reset();
  };

  return {
    idle: { subscribe: idle.subscribe },
    idleTime: { subscribe: idleTime.subscribe },
    start() {
      if (running) return;
      running = true;
      for (const name of IDLE_ACTIVITY_EVENTS) target.addEventListener(name, onActivity, { passive: true });
      reset();
    },
    stop() {
      if (!running) return;
      running = false;
      for (const name of IDLE_ACTIVITY_EVENTS) target.removeEventListener(name, onActivity);
      clearTimers();
      idleSince = null;
      idle.set(false);
      idleTime.set(0);
    },
    reset,
  };
}

/** An idle detector owned by the component being created: it stops when the component goes. */
export function useIdleDetector(timeout = 10_000, unit: IdleUnit = 'seconds'): IdleDetector {
  const detector = createIdleDetector(timeout, unit);
  onOwnerDestroy(() => detector.stop());
  return detector;
}
