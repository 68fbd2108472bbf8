import { writable } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import {
  addWidgetWraps,
  buyHiddenBySearch,
  logoBoxWidth,
  pageAreaMaxHeight,
  searchFieldCollapsed,
  topBarHeight,
} from '../../shell/chrome/breakpoints';
import { lightTone } from './connectionLights';
import { dailyCheckDue, signInPath, startLayoutWork } from './layoutWork';
import { profileBadge, shortName } from './shortName';
import { SIDEBAR_ROUTES, isActiveRoute, runSideBarRoute } from './sideBarRoutes';
import { TitleBarStore, titleBarControls } from '../../shell/chrome/titleBarStore.svelte';

describe('breakpoints', () => {
  it.each([
    { width: 1119, top: 32, side: 44.8 },
    { width: 1120, top: 52, side: 72.8 },
    { width: 1920, top: 52, side: 72.8 },
    { width: 1024, top: 32, side: 44.8 },
  ])('a window $width px wide has a $top px top bar and a $side px side bar', ({ width, top, side }) => {
    expect(topBarHeight(width)).toBe(top);
    expect(logoBoxWidth(width)).toBe(side);
  });

  it.each([
    { width: 1300, open: true, collapsed: true, buyHidden: true },
    { width: 1300, open: false, collapsed: true, buyHidden: false },
    { width: 1301, open: true, collapsed: false, buyHidden: false },
  ])('at $width px with the search open $open the Buy button hidden is $buyHidden', ({ width, open, collapsed, buyHidden }) => {
    expect(searchFieldCollapsed(width)).toBe(collapsed);
    expect(buyHiddenBySearch(width, open)).toBe(buyHidden);
  });

  it('the Add Widget label wraps at 1150 px or less', () => {
    expect([1149, 1150, 1151].map(addWidgetWraps)).toEqual([true, true, false]);
  });

  it('the page area is 40 px taller in a browser tab than in the host', () => {
    expect(pageAreaMaxHeight(900, 1400, true)).toBe(900 - 52 - 25 - 40);
    expect(pageAreaMaxHeight(900, 1400, false) - pageAreaMaxHeight(900, 1400, true)).toBe(40);
    expect(pageAreaMaxHeight(800, 1100, false)).toBe(800 - 32 - 25);
  });
});

describe('titleBarStore', () => {
  it.each([
    { host: true, safeArea: true, height: 36 },
    { host: true, safeArea: false, height: 0 },
    { host: false, safeArea: true, height: 0 },
  ])('in the host $host with safeArea $safeArea the height is $height', ({ host, safeArea, height }) => {
    const store = new TitleBarStore(() => host);
    store.safeArea = safeArea;
    expect(store.height).toBe(height);
  });

  it('minimise and maximise read true only while the window is also resizable', () => {
    const store = new TitleBarStore(() => true);
    expect([store.resizable, store.minimizable, store.maximizable]).toEqual([true, true, true]);
    store.resizable = false;
    expect([store.minimizable, store.maximizable]).toEqual([false, false]);
    store.resizable = true;
    store.maximizable = false;
    expect([store.minimizable, store.maximizable]).toEqual([true, false]);
  });

  it.each([
    { host: true, label: 'main', shown: true, newWindow: true },
    { host: true, label: 'main-1734312345678', shown: true, newWindow: false },
    { host: true, label: 'auth', shown: true, newWindow: false },
    { host: false, label: 'main', shown: false, newWindow: false },
  ])('window "$label" in the host $host: title bar $shown, multi-window button $newWindow', ({ host, label, shown, newWindow }) => {
    const controls = titleBarControls(host, label, { minimizable: true, maximizable: true });
    expect(controls.shown).toBe(shown);
    expect(controls.newWindow).toBe(newWindow);
    expect(controls.minimize).toBe(host);
  });
});

describe('profile trigger', () => {
  it.each([
    ['  Budi    Santoso  ', 'Budi S'],
    ['Budi', 'Budi'],
    ['Siti Nur Aisyah', 'Siti N'],
    ['   ', ''],
    ['', ''],
    [null, ''],
  ])('short name of %j is %j', (name, expected) => {
    expect(shortName(name)).toBe(expected);
  });

  it.each([
    [{ internal: true, fastTrade: true, fastTradeVip: false }, 'internal'],
    [{ internal: false, fastTrade: true, fastTradeVip: true }, 'vip'],
    [{ internal: false, fastTrade: true, fastTradeVip: false }, 'fast'],
    [{ internal: false, fastTrade: false, fastTradeVip: false }, null],
  ])('badge of %j is %s', (flags, badge) => {
    expect(profileBadge(flags)).toBe(badge);
  });
});

describe('side bar routes', () => {
  it('has the three groups in order', () => {
    expect(SIDEBAR_ROUTES.map((g) => g.map((r) => `${r.label} ${r.link}`))).toEqual([
      ['Workspace /', 'Watchlist /watchlist', 'Portfolio /portfolio', 'Markets /markets'],
      ['Insights /insights'],
      ['e-IPO /eipo', 'Bonds /bonds'],
    ]);
  });

  it('"e-IPO" runs its own action and never routes; the others go to their link', () => {
    const goto = vi.fn();
    const eipo = SIDEBAR_ROUTES[2]![0]!;
    const opened = vi.fn();
    runSideBarRoute({ ...eipo, onclick: opened }, goto);
    expect(opened).toHaveBeenCalledOnce();
    expect(goto).not.toHaveBeenCalled();
    expect(typeof eipo.onclick).toBe('function');
    runSideBarRoute(SIDEBAR_ROUTES[0]![1]!, goto);
    expect(goto).toHaveBeenCalledWith('/watchlist');
    expect(isActiveRoute(SIDEBAR_ROUTES[0]![0]!, '/')).toBe(true);
    expect(isActiveRoute(SIDEBAR_ROUTES[0]![0]!, '/watchlist')).toBe(false);
  });
});

describe('signed-in work of the layout', () => {
  type Session = { user: string };
  const ok = (data: unknown): ApiResult => ({ success: true, code: 200, data });

  function setup(loadAnswer: () => Promise<ApiResult> = async () => ok({ hideAmount: true })) {
    const session = writable<Session | null>(null);
    const deps = {
      session,
      refreshTrade: vi.fn(async () => {}),
      clock: { start: vi.fn(), stop: vi.fn() },
      loadSettings: vi.fn((_signal: AbortSignal) => loadAnswer()),
      initSettings: vi.fn(),
      showError: vi.fn(),
      toSignIn: vi.fn(),
    };
    return { session, deps };
  }

  it('without a session it goes to sign-in and runs nothing', () => {
    const { deps } = setup();
    const stop = startLayoutWork(deps);
    expect(deps.toSignIn).toHaveBeenCalledOnce();
    expect(deps.refreshTrade).not.toHaveBeenCalled();
    expect(deps.loadSettings).not.toHaveBeenCalled();
    stop();
  });

  it('a session restores trading once, starts the clock and loads the preferences into the store', async () => {
    const { session, deps } = setup();
    const stop = startLayoutWork(deps);
    const signedIn = { user: 'budi' };
    session.set(signedIn);
    session.set(signedIn);
    await Promise.resolve();
    await Promise.resolve();
    expect(deps.refreshTrade).toHaveBeenCalledOnce();
    expect(deps.clock.start).toHaveBeenCalledOnce();
    expect(deps.initSettings).toHaveBeenCalledWith({ hideAmount: true });
    stop();
    expect(deps.clock.stop).toHaveBeenCalled();
  });

  it.each([
    { answer: { success: false, code: 500, message: 'Server error' }, toast: 'Server error' },
    { answer: { success: false, code: 501, message: 'REQUEST_FAILED', canceled: true }, toast: null },
  ])('a failed preference load ($answer.code) toasts $toast and keeps the defaults', async ({ answer, toast }) => {
    const { session, deps } = setup(async () => answer);
    const stop = startLayoutWork(deps);
    session.set({ user: 'budi' });
    await vi.waitFor(() => expect(deps.loadSettings).toHaveBeenCalled());
    await Promise.resolve();
    expect(deps.initSettings).not.toHaveBeenCalled();
    if (toast) expect(deps.showError).toHaveBeenCalledWith(toast);
    else expect(deps.showError).not.toHaveBeenCalled();
    stop();
  });

  it('a failed preference load is asked again after growing waits, and at once when a preference is written', async () => {
    vi.useFakeTimers();
    try {
      const answers: ApiResult[] = [
        { success: false, code: 500, message: 'Server error' },
        { success: false, code: 500, message: 'Server error' },
        { success: false, code: 500, message: 'Server error' },
      ];
      const { session, deps } = setup(async () => answers.shift() ?? ok({ hideAmount: true }));
      const wanted = writable(0);
      const stop = startLayoutWork({ ...deps, settingsWanted: wanted, retryDelaysMs: [1000, 4000] });
      session.set({ user: 'budi' });
      await vi.advanceTimersByTimeAsync(0);
      expect(deps.loadSettings).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(1000);
      expect(deps.loadSettings).toHaveBeenCalledTimes(2);
      await vi.advanceTimersByTimeAsync(3999);
      expect(deps.loadSettings).toHaveBeenCalledTimes(2);
      await vi.advanceTimersByTimeAsync(1);
      expect(deps.loadSettings).toHaveBeenCalledTimes(3);
      expect(deps.initSettings).not.toHaveBeenCalled();
      // A write does not wait for the next try.
      wanted.set(1);
      await vi.advanceTimersByTimeAsync(0);
      expect(deps.loadSettings).toHaveBeenCalledTimes(4);
      expect(deps.initSettings).toHaveBeenCalledWith({ hideAmount: true });
      expect(deps.showError).toHaveBeenCalledOnce();
      await vi.advanceTimersByTimeAsync(60_000);
      expect(deps.loadSettings).toHaveBeenCalledTimes(4);
      stop();
    } finally {
      vi.useRealTimers();
    }
  });

  it('losing the session aborts a running load, stops the clock and goes to sign-in', async () => {
    let release!: (a: ApiResult) => void;
    const { session, deps } = setup(() => new Promise((r) => (release = r)));
    const stop = startLayoutWork(deps);
    session.set({ user: 'budi' });
    const signal = deps.loadSettings.mock.calls[0]![0];
    session.set(null);
    expect(signal.aborted).toBe(true);
    expect(deps.clock.stop).toHaveBeenCalled();
    expect(deps.toSignIn).toHaveBeenCalledTimes(2);
    release(ok({ hideAmount: true }));
    await Promise.resolve();
    expect(deps.initSettings).not.toHaveBeenCalled();
    stop();
  });

  it('tells the watchlists whether the trading token may be used', () => {
    const { deps } = setup();
    const tradeToken = writable<string | null>(null);
    const setTradeMode = vi.fn();
    const stop = startLayoutWork({ ...deps, tradeToken, setTradeMode });
    tradeToken.set('t1');
    tradeToken.set('t2');
    tradeToken.set(null);
    expect(setTradeMode.mock.calls.map((c) => c[0])).toEqual([false, true, false]);
    stop();
  });

  it.each([
    { state: 'open', last: '2025-01-01', today: '2025-01-02', due: true },
    { state: 'open', last: '2025-01-02', today: '2025-01-02', due: false },
    { state: 'connecting', last: '2025-01-01', today: '2025-01-02', due: false },
    { state: 'open', last: null, today: '2025-01-02', due: false },
  ])('daily update check: $state, last $last, today $today -> $due', ({ state, last, today, due }) => {
    expect(dailyCheckDue(state, last, today)).toBe(due);
  });

  it('checks for updates when the market connection opens on a new day', () => {
    const { deps } = setup();
    const marketState = writable('closed');
    const lastCheckDate = writable<string | null>('2025-01-01');
    const check = vi.fn();
    const stop = startLayoutWork({ ...deps, updateCheck: { marketState, lastCheckDate, today: () => '2025-01-02', check } });
    expect(check).not.toHaveBeenCalled();
    marketState.set('open');
    expect(check).toHaveBeenCalledOnce();
    lastCheckDate.set('2025-01-02');
    marketState.set('closed');
    marketState.set('open');
    expect(check).toHaveBeenCalledOnce();
    stop();
  });
});

describe('sign-in address', () => {
  it.each([
    ['/', '/login'],
    ['/bonds', '/login?to=%2Fbonds'],
    ['/a b', '/login?to=%2Fa%20b'],
  ])('%s goes to %s', (path, expected) => {
    expect(signInPath(path)).toBe(expected);
  });
});

describe('connection lights', () => {
  it.each([
    { state: 'open', online: true, applies: true, tone: 'success' },
    { state: 'connecting', online: true, applies: true, tone: 'warning' },
    { state: 'closing', online: true, applies: true, tone: 'error' },
    { state: 'closed', online: true, applies: true, tone: 'error' },
    { state: 'open', online: false, applies: true, tone: 'error' },
    { state: 'open', online: true, applies: false, tone: 'muted' },
  ] as const)('$state, online $online, trading $applies -> $tone', ({ state, online, applies, tone }) => {
    expect(lightTone(state, online, applies)).toBe(tone);
  });
});
