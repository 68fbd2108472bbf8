import { derived, type Readable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';

export interface LayoutWorkDeps<S, R> {
  session: Readable<S | null>;
  /** Restores a trading session kept in this window or handed over in the address. */
  refreshTrade: () => Promise<unknown>;
  clock: { start(): void; stop(): void };
  loadSettings: (signal: AbortSignal) => Promise<ApiResult<R>>;
  initSettings: (record: R | undefined) => void;
  showError: (message: string) => void;
  /** Sends the signed-out window to sign-in. */
  toSignIn: () => void;
  /** Told whether the trading token may be used, whenever it comes or goes. */
  tradeToken?: Readable<string | null>;
  setTradeMode?: (useTradeToken: boolean) => void;
  /** The daily update check, when an updater is connected. */
  updateCheck?: DailyUpdateCheckDeps;
}

export interface DailyUpdateCheckDeps {
  marketState: Readable<string>;
  /** "yyyy-MM-dd" of the updater's last check; nothing before the first. */
  lastCheckDate: Readable<string | null | undefined>;
  today: () => string;
  check: () => void;
}

/** A window that stays open over midnight checks again when its market connection next opens. */
export function dailyCheckDue(marketState: string, lastCheckDate: string | null | undefined, today: string): boolean {
  return marketState === 'open' && typeof lastCheckDate === 'string' && lastCheckDate !== '' && lastCheckDate !== today;
}

/** Where a window without a session goes: sign-in, keeping a deeper address in "to". */
export function signInPath(addressPath: string): string {
  return addressPath === '/' || addressPath === '' ? '/login' : `/login?to=${encodeURIComponent(addressPath)}`;
}

/**
 * The work a signed-in layout does besides its connections: one trading restore and one preference
 * load per session, the server clock while signed in, the watchlists' trade mode, the daily update
 * check, and sign-in for a window without a session. Returns the function that stops it all.
 */
export function startLayoutWork<S, R>(deps: LayoutWorkDeps<S, R>): () => void {
  let lastSession: S | null = null;
  let load: AbortController | null = null;
  const stops: Array<() => void> = [];

  const endLoad = () => {
    load?.abort();
    load = null;
  };

  stops.push(
    deps.session.subscribe((session) => {
      if (session === null || session === undefined) {
        lastSession = null;
        endLoad();
        deps.clock.stop();
        deps.toSignIn();
        return;
      }
      if (session === lastSession) return;
      lastSession = session;
      deps.clock.start();
      // A later trading sign-out is not followed by another restore: only the PIN brings trading back.
      void deps.refreshTrade();
      endLoad();
      const controller = new AbortController();
      load = controller;
      void deps.loadSettings(controller.signal).then((answer) => {
        if (load !== controller) return;
        load = null;
        if (answer.success) deps.initSettings(answer.data);
        else if (!answer.canceled) deps.showError(String(answer.message ?? ''));
      });
    }),
  );

  if (deps.tradeToken && deps.setTradeMode) {
    const setTradeMode = deps.setTradeMode;
    stops.push(derived(deps.tradeToken, (t) => t !== null && t !== '').subscribe((usesTrade) => setTradeMode(usesTrade)));
  }

  if (deps.updateCheck) {
    const check = deps.updateCheck;
    stops.push(
      derived([check.marketState, check.lastCheckDate], ([state, last]) => dailyCheckDue(state, last, check.today())).subscribe(
        (due) => {
          if (due) check.check();
        },
      ),
    );
  }

  return () => {
    for (const stop of stops.splice(0)) stop();
    endLoad();
    deps.clock.stop();
  };
}
