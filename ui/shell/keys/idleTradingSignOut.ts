import { derived, get, readable, type Readable } from 'svelte/store';
import { askConfirmation } from '../modal';
import { createIdleDetector, type IdleDetector } from './idleDetector';

export const IDLE_TITLE = 'Idle detected';
export const IDLE_BODY = 'Idle detected, Please input your PIN to start trading.';
/** The trading preference's default, in minutes. */
export const DEFAULT_AUTO_LOGOUT_MINUTES = 5;

export interface IdleTradingSignOutOptions {
  /**
   * The trading preference `autoLogoutTime` in minutes; 0 or less (the preference's "Off" is -1) never
   * signs out. A plain number or a store; default 5 until the preferences are loaded.
   */
  autoLogoutTime?: Readable<number> | number;
  /** Whether a trading session exists; every change of it restarts the count. */
  hasTradingSession: Readable<boolean>;
  /** Ends the trading session (the session store's `logoutTrade`). */
  logoutTrade: () => Promise<unknown>;
  /** Tells the user; defaults to an OK-only confirmation. */
  notify?: () => unknown;
  /** For tests: the detector factory. */
  makeDetector?: () => IdleDetector;
}

const asStore = (value: Readable<number> | number | undefined): Readable<number> =>
  typeof value === 'object' && value !== null ? value : readable(value ?? DEFAULT_AUTO_LOGOUT_MINUTES);

/** Only real changes count: a trading refresh hands over a new token but the same session. */
function distinct<T>(store: Readable<T>): Readable<T> {
  return {
    subscribe(run) {
      let first = true;
      let last: T;
      return store.subscribe((value) => {
        if (!first && Object.is(value, last)) return;
        first = false;
        last = value;
        run(value);
      });
    },
  };
}

/**
 * Ends the window's trading session after `autoLogoutTime` minutes without mouse, key, touch or scroll
 * activity here. The detector turns idle 10 s after the last activity and counts minutes from then, so
 * 5 minutes end trading about 5 min 10 s after the last activity. Returns the function that stops it
 * (the side bar calls it when it goes away).
 */
export function startIdleTradingSignOut(options: IdleTradingSignOutOptions): () => void {
  const makeDetector = options.makeDetector ?? (() => createIdleDetector(10_000, 'minutes'));
  const notify = options.notify ?? (() => askConfirmation({ title: IDLE_TITLE, body: IDLE_BODY, hideNo: true }));
  const rule = distinct(
    derived([distinct(options.hasTradingSession), asStore(options.autoLogoutTime)], ([trading, minutes]) =>
      trading && Number(minutes) > 0 ? Number(minutes) : 0,
    ),
  );

  let detector: IdleDetector | null = null;
  let stopCount: (() => void) | null = null;

  const halt = () => {
    stopCount?.();
    stopCount = null;
    detector?.stop();
    detector = null;
  };

  const stopRule = rule.subscribe((minutes) => {
    halt();
    if (minutes <= 0) return;
    const current = makeDetector();
    detector = current;
    let fired = false;
    stopCount = current.idleTime.subscribe((count) => {
      if (fired || !get(current.idle) || count < minutes) return;
      fired = true;
      current.stop();
      void options.logoutTrade();
      notify();
    });
    current.start();
  });

  return () => {
    stopRule();
    halt();
  };
}
