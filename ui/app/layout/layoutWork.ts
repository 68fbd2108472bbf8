import { derived, type Readable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';
import { createRetry } from '../../shell/lifecycle';

export interface LayoutWorkDeps<S, R> {
  session: Readable<S | null>;
  /** Restores a trading session kept in this window or handed over in the address. */
  refreshTrade: () => Promise<unknown>;
  clock: { start(): void; stop(): void };
  loadSettings: (signal: AbortSignal) => Promise<ApiResult<R>>;
  initSettings: (record: R | undefined) => void;
  /** The session ended: the preferences of that session are forgotten. */
  endSettings?: () => void;
  /** Changes each time a preference is written while no record is known: a failed load is asked again then. */
  settingsWanted?: Readable<unknown>;
  /** Waits between the tries of a failed preference load. */
  retryDelaysMs?: readonly number[];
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
 * record per session (asked again until it arrives), the server clock while signed in, the watchlists' trade mode, the daily update
 * check, and sign-in for a window without a session. Returns the function that stops it all.
 */
export function startLayoutWork<S, R>(deps: LayoutWorkDeps<S, R>): () => void {
  let lastSession: S | null = null;
  let load: AbortController | null = null;
  const stops: Array<() => void> = [];

  let loadFailed = false;
  const retry = createRetry(() => startLoad(), deps.retryDelaysMs);
  const endLoad = () => {
    load?.abort();
    load = null;
    loadFailed = false;
    retry.reset();
  };
  // Until the record arrives saving stays off, so a failed load is asked again (after growing waits, and
  // at once when a preference is written) for as long as the session lasts. Its failure is told once.
  const startLoad = () => {
    load?.abort();
    retry.cancel();
    const controller = new AbortController();
    load = controller;
    void deps.loadSettings(controller.signal).then((answer) => {
      if (load !== controller) return;
      load = null;
      if (answer.success) {
        loadFailed = false;
        retry.reset();
        deps.initSettings(answer.data);
        return;
      }
      if (answer.canceled) return;
      if (!loadFailed) deps.showError(String(answer.message ?? ''));
      loadFailed = true;
      retry.schedule();
    });
  };

  stops.push(
    deps.session.subscribe((session) => {
      if (session === null || session === undefined) {
        lastSession = null;
        endLoad();
        deps.endSettings?.();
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
      startLoad();
    }),
  );

  if (deps.settingsWanted) {
    let first = true;
    stops.push(
      deps.settingsWanted.subscribe(() => {
        if (first) return void (first = false);
        if (loadFailed && load === null) startLoad();
      }),
    );
  }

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
