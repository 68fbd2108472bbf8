// What the kit's gates need from the session, and nothing more. Until the session code fills these in,
// the window has no signed-in user and no trading session.
//
// The session module calls `connectSessionGate` once with its own stores and its PIN-dialog opener:
//   connectSessionGate({ privileges, hasTradingSession, tradeLoginRunning, requestTradeLogin, workingDay });
// `RoleGate` and `TradeLoginGuard` read the stores below, which follow whatever was connected.
import { derived, writable, type Readable } from 'svelte/store';

export interface SessionGateSource {
  /** The signed-in user's `privilege` list; empty without a user. */
  privileges: Readable<readonly string[]>;
  /** True while this window holds a trading session. */
  hasTradingSession: Readable<boolean>;
  /** True while a trading login (the PIN dialog's request) runs. */
  tradeLoginRunning?: Readable<boolean>;
  /** Opens the PIN dialog that starts a trading session. */
  requestTradeLogin: () => void;
  /** The session's working-day facts; null without a session. */
  workingDay?: Readable<WorkingDayFacts | null>;
}

/** Whether today is a trading day, and the trading day before it ("yyyy-MM-dd", "" when there is none). */
export interface WorkingDayFacts {
  today: unknown;
  prev: string;
}

const noUser: SessionGateSource = {
  privileges: writable<readonly string[]>([]),
  hasTradingSession: writable(false),
  tradeLoginRunning: writable(false),
  requestTradeLogin: () => {},
  workingDay: writable<WorkingDayFacts | null>(null),
};

const source = writable<SessionGateSource>(noUser);

function follow<T>(pick: (s: SessionGateSource) => Readable<T> | undefined, fallback: T): Readable<T> {
  return derived(source, (s, set) => {
    const store = pick(s);
    if (!store) {
      set(fallback);
      return;
    }
    return store.subscribe(set);
  }, fallback);
}

export const userPrivileges: Readable<readonly string[]> = follow((s) => s.privileges, []);
export const hasTradingSession: Readable<boolean> = follow((s) => s.hasTradingSession, false);
export const tradeLoginRunning: Readable<boolean> = follow((s) => s.tradeLoginRunning, false);
export const workingDayFacts: Readable<WorkingDayFacts | null> = follow((s) => s.workingDay, null);

let opener: () => void = noUser.requestTradeLogin;

/** Asks for a trading login (the PIN dialog). Does nothing until the session code connects. */
export function requestTradeLogin(): void {
  opener();
}

/** Connects the session's stores; returns a function that restores "no user". */
export function connectSessionGate(next: SessionGateSource): () => void {
  source.set(next);
  opener = next.requestTradeLogin;
  return () => {
    source.set(noUser);
    opener = noUser.requestTradeLogin;
  };
}
