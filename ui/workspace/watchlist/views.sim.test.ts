import { flushSync, mount, unmount } from 'svelte';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../../session/api/apiRequest';
import { identityService } from '../../session/identity/identityService';
import { setAccessToken } from '../../session/session/state';
import { sessionStore } from '../../session/sessionStore';
import { watchlistListStore } from './watchlistStores';
import { DEMO_USER, startSim, type RunningSim } from '../../test-support/sim';
import { loginDemoUser } from '../../test-support/tradingSim';
import { stubAnimations } from '../../test-support/stubAnimations';
import type { Company } from '../../stream/live/types';
import { setCompanyWindowOpener, type CompanyWindowRequest } from '../../shell/modal/companyWindow';
import { createLinkChannel, type LinkMessage } from '../linkChannel';
import type { WidgetData } from '../types';
import WatchlistSidePanel from './WatchlistSidePanel.svelte';
import WatchlistWidgetElement from './WatchlistWidgetElement.svelte';

let sim: RunningSim;
const mounted: Array<ReturnType<typeof mount>> = [];

beforeAll(async () => {
  stubAnimations();
  // jsdom lays nothing out: every box reads 400 px high, so the virtual list draws its rows.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => 400 });
  sim = await startSim();
  setApiBaseUrl(sim.apiUrl);
}, 60_000);

afterAll(async () => {
  delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
  setApiBaseUrl(null);
  await sim?.stop();
});

beforeEach(async () => {
  await sim.reset();
  const login = await loginDemoUser();
  setAccessToken(login.data!.token.accessToken);
});

afterEach(() => {
  mounted.splice(0).forEach((m) => void unmount(m));
  document.body.innerHTML = '';
});

const rowCodes = () => [...document.querySelectorAll('[data-testid="watchlist-row"]')].map((r) => r.getAttribute('data-code'));

/** Props whose every key of `state` is bound (read and written back there), besides the plain `rest`. */
function bound<S extends object>(state: S, rest: object = {}) {
  const props = { ...rest };
  for (const key of Object.keys(state) as (keyof S & string)[]) {
    Object.defineProperty(props, key, { enumerable: true, get: () => state[key], set: (v: S[typeof key]) => (state[key] = v) });
  }
  return props;
}

describe('watchlist views', () => {
  it('keeps "portfolio" without trading, showing nothing, and shows the Portfolio list once the trading session is back', async () => {
    const target = document.body.appendChild(document.createElement('div'));
    const state = { watchlistId: 'portfolio' };
    mounted.push(
      mount(WatchlistSidePanel, {
        target,
        props: bound(state),
      }),
    );
    await vi.waitFor(() => expect(target.querySelector('[data-testid="watchlist-selector"]')).not.toBeNull(), { timeout: 5000 });
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(state.watchlistId).toBe('portfolio');
    expect(rowCodes()).toEqual([]);

    const trade = await identityService.loginTrade({ pin: DEMO_USER.pin });
    expect(trade.success, trade.message).toBe(true);
    sessionStore.setTrade(trade.data!);
    watchlistListStore.setTradeMode(true);
    try {
      await vi.waitFor(() => expect(target.querySelector('[data-testid="watchlist-side-panel"]')?.getAttribute('data-fav-id')).toBe('portfolio'), { timeout: 5000 });
      await vi.waitFor(() => expect(rowCodes().length).toBeGreaterThan(0), { timeout: 5000 });
      expect(state.watchlistId).toBe('portfolio');
    } finally {
      watchlistListStore.setTradeMode(false);
      await sessionStore.logoutTrade();
    }
  });

  it('opens the first list when none is chosen, reports row clicks, and draws icons only when collapsed', async () => {
    const target = document.body.appendChild(document.createElement('div'));
    const state = { watchlistId: '', expand: true };
    const selected: Company[] = [];
    const onexpand = vi.fn();
    mounted.push(
      mount(WatchlistSidePanel, {
        target,
        props: bound(state, { selectedCode: 'ARSA', onselected: (c: Company) => selected.push(c), onexpand }),
      }),
    );
    await vi.waitFor(() => expect(rowCodes()).toEqual(['BKNU', 'ARSA', 'CIPT', 'TMBR']), { timeout: 5000 });
    expect(state.watchlistId).not.toBe('');
    expect(target.querySelector('[data-testid="watchlist-selector-name"]')?.textContent).toBe('Favorit');
    expect(target.querySelector('[data-code="ARSA"]')?.getAttribute('data-selected')).toBe('true');
    (target.querySelector('[data-code="CIPT"]') as HTMLElement).click();
    expect(selected.map((c) => c.code)).toEqual(['CIPT']);
    // A row's delete button removes it without selecting it.
    (target.querySelector('[data-code="TMBR"] [data-testid="watchlist-row-delete"]') as HTMLElement).click();
    await vi.waitFor(() => expect(rowCodes()).toEqual(['BKNU', 'ARSA', 'CIPT']), { timeout: 5000 });
    expect(selected).toHaveLength(1);
    expect(target.querySelector('[data-testid="watchlist-add"]')).not.toBeNull();
    unmount(mounted.pop()!);
    target.innerHTML = '';

    state.expand = false;
    mounted.push(mount(WatchlistSidePanel, { target, props: { watchlistId: state.watchlistId, expand: false, selectedCode: 'ARSA', onexpand } }));
    await vi.waitFor(() => expect(rowCodes()).toEqual(['BKNU', 'ARSA', 'CIPT']), { timeout: 5000 });
    expect(target.querySelector('[data-testid="watchlist-row-price"]')).toBeNull();
    expect(target.querySelector('[data-selected="true"]')).toBeNull();
    (target.querySelector('[data-testid="watchlist-expand"]') as HTMLElement).click();
    flushSync();
    expect(onexpand).toHaveBeenCalledWith(true);
    expect(target.querySelector('[data-testid="watchlist-side-panel"]')?.getAttribute('data-expanded')).toBe('true');
  });

  it('the widget saves its open list and channel, sends a clicked company on its channel, and opens the company window unlinked', async () => {
    const target = document.body.appendChild(document.createElement('div'));
    let data: WidgetData = { channel: '12', favId: 'gone' };
    const opened: CompanyWindowRequest[] = [];
    setCompanyWindowOpener((r) => opened.push(r) > 0);
    const heard: LinkMessage[] = [];
    const listener = createLinkChannel('3', (m) => void heard.push(m));
    const noop = () => {};
    const props = {
      id: 'w1',
      parent: target,
      get data() {
        return data;
      },
      size: { w: 340, h: 420 },
      position: { x: 0, y: 0, z: 10 },
      front: false,
      onMove: noop,
      onMoveStart: vi.fn(),
      onMoveEnd: noop,
      onResize: noop,
      onclick: noop,
      onclose: noop,
      onDataChange: (next: WidgetData | ((old: WidgetData | undefined) => WidgetData)) => {
        data = typeof next === 'function' ? next(data) : next;
      },
    };
    mounted.push(mount(WatchlistWidgetElement, { target, props }));
    await vi.waitFor(() => expect(rowCodes()).toEqual(['BKNU', 'ARSA', 'CIPT', 'TMBR']), { timeout: 5000 });
    // An unknown saved list gives way to the first one; a channel that is none is saved as empty.
    expect(data.channel).toBe('');
    expect(data.favId).toBe(target.querySelector('[data-testid="watchlist-widget"]')?.getAttribute('data-fav-id'));
    expect(data.favId).not.toBe('gone');
    // A press on the group selector opens it and starts no drag of the frame.
    const group = target.querySelector('[data-testid="widget-group-button"]') as HTMLElement;
    group.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, clientX: 10, clientY: 10 }));
    expect(props.onMoveStart).not.toHaveBeenCalled();
    target.querySelector('[data-testid="widget-header"]')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, clientX: 200, clientY: 10 }));
    expect(props.onMoveStart).toHaveBeenCalledTimes(1);
    document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    (target.querySelector('[data-code="ARSA"]') as HTMLElement).click();
    expect(opened.map((r) => r.code)).toEqual(['ARSA']);
    expect(heard).toEqual([]);
    unmount(mounted.pop()!);
    target.innerHTML = '';

    data = { ...data, channel: '3' };
    mounted.push(mount(WatchlistWidgetElement, { target, props }));
    await vi.waitFor(() => expect(rowCodes()).toHaveLength(4), { timeout: 5000 });
    (target.querySelector('[data-code="CIPT"]') as HTMLElement).click();
    expect(heard.map((m) => ('company' in m ? m.company.code : ''))).toEqual(['CIPT']);
    expect(opened).toHaveLength(1);
    listener.dispose();
    setCompanyWindowOpener(undefined);
  });
});
