import { derived, get, writable, type Readable, type Writable } from 'svelte/store';
import { REFRESH_TOKEN_KEY, TRADE_REFRESH_TOKEN_KEY } from '../shell/config';
import { connectSessionGate } from '../shell/controls/sessionGate';
import { setBusy } from '../shell/busy';
import { persistedValue } from '../shell/format/persisted';
import { closeWindow, currentWindowLabel, inHost } from '../shell/host';
import { closeWindowsAfterPendingWork, sendPendingWork } from '../shell/lifecycle';
import { toastStore } from '../shell/toast/toastStore';
import { allWindowLabels, router } from '../shell/router';
import { page } from './api/page';
import { identityService } from './identity/identityService';
import { UserRole, type AuthResult, type TradeAuthResult, type User, type WorkingDayInfo } from './identity/types';
import { markSessionExpired } from './session/expiry';
import { accessToken, currentAccessToken, expired, setAccessToken, setSessionOwner } from './session/state';
import { local, perWindow, storageGet, storageRemove, storageSet } from './session/storage';
import { TimerSlot } from './session/timer';

export { UserRole, type User, type UserDetail, type WorkingDayInfo } from './identity/types';
export { markSessionExpired, SESSION_EXPIRED_MODAL_ID } from './session/expiry';

export interface Session {
  user: User;
  workingDay: WorkingDayInfo;
}

/** The window's trading session: the trading access token and its lifetime in seconds. */
export interface TradeSession {
  token: string;
  expired: number;
}

/**
 * Opens the trading PIN dialog and resolves with whether it ended verified. The PIN dialog registers
 * itself with `setTradeLoginPrompt`; until then `tradeReady` without a trading token resolves false.
 */
export type TradeLoginPrompt = () => Promise<boolean>;

/** Refresh this long before the access or trading token runs out. */
export const REFRESH_LEAD_SECONDS = 120;
/** The trading session ends this long before its refresh token does. */
export const TRADE_HARD_END_LEAD_SECONDS = 0.5;

export const NO_TRADE_SESSION = 'No trade session';

/** Where the browser keeps the refresh token; persisted under "rememberMe". */
export const rememberMeValue = persistedValue<boolean>('rememberMe', false);

export const isInternal = (user: User | null | undefined): boolean => user?.role === UserRole.USER_INTERNAL;
export const isFastTradeVip = (user: User | null | undefined): boolean => user?.role === UserRole.USER_FAST_TRADE_VIP;
export const isFastTrade = (user: User | null | undefined): boolean =>
  isFastTradeVip(user) || user?.role === UserRole.USER_FAST_TRADE;
export const isResearcher = (user: User | null | undefined): boolean =>
  Array.isArray(user?.privilege) && user.privilege.includes('research');

const delayMs = (lifetimeSeconds: number, leadSeconds: number) => (Number(lifetimeSeconds) - leadSeconds) * 1000;

export class SessionStore {
  readonly #session = writable<Session | null>(null);
  readonly #trading = writable<TradeSession | null>(null);
  readonly #tradeLoading = writable(false);
  readonly #accessTimer = new TimerSlot();
  readonly #tradeTimer = new TimerSlot();
  readonly #hardEndTimer = new TimerSlot();
  #prompt: TradeLoginPrompt | null = null;

  /** {user, workingDay}, set by the first `setAuth` of the page and kept afterwards. */
  readonly session: Readable<Session | null> = { subscribe: this.#session.subscribe };
  readonly accessToken: Readable<string> = accessToken;
  /** {access: trading token} while a trading session exists. */
  readonly trade: Readable<{ access: string } | null> = derived(this.#trading, (t) => (t ? { access: t.token } : null));
  readonly tradeLoading: Readable<boolean> = { subscribe: this.#tradeLoading.subscribe };
  readonly isInternal = derived(this.#session, (s) => isInternal(s?.user));
  readonly isFastTradeVip = derived(this.#session, (s) => isFastTradeVip(s?.user));
  readonly isFastTrade = derived(this.#session, (s) => isFastTrade(s?.user));
  readonly isResearcher = derived(this.#session, (s) => isResearcher(s?.user));
  readonly expired: Writable<boolean> = expired;
  readonly rememberMe: Writable<boolean> = rememberMeValue;

  /** Current values, read without subscribing. */
  currentSession(): Session | null {
    return get(this.#session);
  }

  currentTrade(): TradeSession | null {
    return get(this.#trading);
  }

  currentAccessToken(): string {
    return currentAccessToken();
  }

  /** Remembered, or in the host: local storage; otherwise this tab only. Chosen anew at every use. */
  #refreshStorage(): () => Storage {
    return rememberMeValue.value || inHost() ? local : perWindow;
  }

  getRefreshToken(): string | null {
    return storageGet(this.#refreshStorage(), REFRESH_TOKEN_KEY);
  }

  setRefreshToken(token: string): void {
    storageSet(this.#refreshStorage(), REFRESH_TOKEN_KEY, token);
  }

  setRemoveRefreshToken(): void {
    storageRemove(this.#refreshStorage(), REFRESH_TOKEN_KEY);
  }

  #getTradeRefreshToken(): string | null {
    return storageGet(perWindow, TRADE_REFRESH_TOKEN_KEY);
  }

  /** Adopts a sign-in or a refresh. */
  setAuth(auth: AuthResult): void {
    if (get(this.#session) === null) {
      setSessionOwner(String(auth.user?.username ?? ''));
      this.#session.set({ user: auth.user, workingDay: auth.workingDayInfo });
    }
    setAccessToken(auth.token.accessToken);
    this.#accessTimer.arm(delayMs(auth.token.accessExpired, REFRESH_LEAD_SECONDS), () => void this.#onAccessTimer());
    if (auth.token.refreshToken) this.setRefreshToken(auth.token.refreshToken);
  }

  async #onAccessTimer(): Promise<void> {
    const refreshToken = this.getRefreshToken();
    if (!refreshToken) {
      markSessionExpired();
      return;
    }
    const answer = await identityService.refresh({ refreshToken });
    if (answer.success && answer.data) this.setAuth(answer.data);
    else markSessionExpired();
  }

  /** Adopts a trading sign-in or a trading refresh. */
  setTrade(auth: TradeAuthResult): void {
    const token = auth.token;
    this.#trading.set({ token: token.accessToken, expired: token.accessExpired });
    this.#tradeTimer.arm(delayMs(token.accessExpired, REFRESH_LEAD_SECONDS), () => void this.#onTradeTimer());
    if (token.refreshToken) {
      this.#hardEndTimer.clear();
      storageSet(perWindow, TRADE_REFRESH_TOKEN_KEY, token.refreshToken);
    }
    // The hard end moves only when a new trading refresh token arrives.
    if (!this.#hardEndTimer.pending) {
      this.#hardEndTimer.arm(delayMs(token.refreshExpired, TRADE_HARD_END_LEAD_SECONDS), () => void this.#onHardEnd());
    }
  }

  /** Ends the trading session in memory with all of its timers. */
  #endTrading(): void {
    this.#tradeTimer.clear();
    this.#hardEndTimer.clear();
    this.#trading.set(null);
  }

  async #onTradeTimer(): Promise<void> {
    const refreshToken = this.#getTradeRefreshToken();
    if (!refreshToken) {
      this.#endTrading();
      return;
    }
    const answer = await identityService.refreshTrade({ refreshToken });
    if (answer.success && answer.data) {
      this.setTrade(answer.data);
    } else if (answer.code === 400 || answer.code === 404) {
      this.#endTrading();
      storageRemove(perWindow, TRADE_REFRESH_TOKEN_KEY);
    } else {
      markSessionExpired();
    }
  }

  async #onHardEnd(): Promise<void> {
    await this.logoutTrade();
    page.reload();
  }

  /**
   * Restores this window's trading session at start from its own storage, where the router put a token
   * handed over in the "trade" query when the page loaded.
   */
  async refreshTrade(): Promise<void> {
    const refreshToken = this.#getTradeRefreshToken();
    if (!refreshToken || get(this.#trading) !== null) return;
    this.#tradeLoading.set(true);
    const answer = await identityService.refreshTrade({ refreshToken });
    this.#tradeLoading.set(false);
    if (answer.success && answer.data) this.setTrade(answer.data);
    else storageRemove(perWindow, TRADE_REFRESH_TOKEN_KEY);
  }

  /**
   * Signs trading out: the trading session and its timers always end. Resolves an empty text, or
   * "No trade session" when there was none to end.
   */
  async logoutTrade(): Promise<string> {
    const hadSession = get(this.#trading) !== null || this.#getTradeRefreshToken() !== null;
    this.#endTrading();
    storageRemove(perWindow, TRADE_REFRESH_TOKEN_KEY);
    return hadSession ? '' : NO_TRADE_SESSION;
  }

  /** True at once with a trading token; otherwise asks for the PIN and answers whether one is held after. */
  async tradeReady(): Promise<boolean> {
    if (get(this.#trading) !== null) return true;
    if (!this.#prompt) return false;
    await this.#prompt();
    // The dialog reports false when the window's own restore closed it; what counts is the token now held.
    return get(this.#trading) !== null;
  }

  /** Registers the PIN dialog's opener; returns a function that unregisters it. */
  setTradeLoginPrompt(prompt: TradeLoginPrompt | null): () => void {
    this.#prompt = prompt;
    return () => {
      if (this.#prompt === prompt) this.#prompt = null;
    };
  }
}

export const sessionStore = new SessionStore();

connectSessionGate({
  privileges: derived(sessionStore.session, (s) => (Array.isArray(s?.user.privilege) ? s.user.privilege : [])),
  hasTradingSession: derived(sessionStore.trade, (t) => t !== null),
  tradeLoginRunning: sessionStore.tradeLoading,
  requestTradeLogin: () => void sessionStore.tradeReady(),
  workingDay: derived(sessionStore.session, (s) => s?.workingDay ?? null),
});

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Told when a window's saves did not go through, so the session stays for them to be tried again. */
export const SIGN_OUT_KEPT = 'Some of your changes could not be saved, so you are still signed in. Please try again.';

/**
 * Asks whether to sign out although some changes could not be saved: a sign-out that waited for the server
 * could never end while the server cannot be reached, and a trader must be able to leave a shared machine.
 */
export async function askSignOutAnyway(): Promise<boolean> {
  const { askConfirmation } = await import('../shell/modal/askConfirmation');
  return askConfirmation({
    title: 'Changes not saved',
    body: 'Some of your changes could not be saved. Sign out anyway and lose them, or stay signed in and try again?',
    okText: 'Sign Out Anyway',
    noText: 'Stay Signed In',
  });
}

/** This window's saves, then (in the host) the other windows', which close once theirs are in. */
async function everyWindowSaved(): Promise<boolean> {
  if (!(await sendPendingWork())) return false;
  if (!inHost()) return true;
  const own = currentWindowLabel();
  let labels: string[];
  try {
    labels = await allWindowLabels();
  } catch {
    return false;
  }
  return (await closeWindowsAfterPendingWork(labels.filter((label) => label !== own))).length === 0;
}

/**
 * The "Exit": ends the session here and, in the host, in every window, leaving a new sign-in window.
 * Every window's saves go out first, while the session's token is good; when one fails, the user chooses
 * (`leaveAnyway`) between staying signed in, told so, and signing out all the same.
 */
export async function signOut(leaveAnyway: () => Promise<boolean> = askSignOutAnyway): Promise<void> {
  setBusy(true);
  if (!(await everyWindowSaved())) {
    setBusy(false);
    if (!(await leaveAnyway())) {
      toastStore.error(SIGN_OUT_KEPT);
      return;
    }
    setBusy(true);
  }
  const refreshToken = sessionStore.getRefreshToken() ?? '';
  // The local tokens go whatever the back end answers, so the answer is not awaited.
  void identityService.logout({ refreshToken });
  try {
    await wait(500);
  } finally {
    setBusy(false);
  }
  sessionStore.setRemoveRefreshToken();
  storageRemove(perWindow, TRADE_REFRESH_TOKEN_KEY);
  rememberMeValue.set(false);

  if (!inHost()) {
    page.reload();
    return;
  }
  let labels: string[] = [];
  try {
    labels = await allWindowLabels();
  } catch {
    labels = [];
  }
  router.goto('/login');
  await wait(100);
  await Promise.allSettled(labels.map((label) => closeWindow(label)));
}
