import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MarketHarness } from '../testing/market';
import type { RunningTrade } from '../parse/trade';
import { actionLabel, RUNNING_TRADE_COLUMNS, runningTradeLayout, runningTradeRowCount } from './columns';
import { RunningTradeStore } from './RunningTradeStore';
import { useRunningTrade } from './useRunningTrade';

let market: MarketHarness;
let store: RunningTradeStore;
let nextId = 1;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  market = new MarketHarness();
  store = new RunningTradeStore(market.socket);
  nextId = 1;
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** A recorded trade frame of the sandbox broker. */
function tradeFrame(code: string, action = 'B'): number {
  const id = nextId++;
  market.ws.receive(`trade$${id}|${code}|${action}|10:15:${String(id % 60).padStart(2, '0')}|${id}|985|+|0.51`);
  return id;
}

/** Commands since the last call. */
function commandsSince(): () => string[] {
  let seen = market.commands().length;
  return () => {
    const all = market.commands();
    const fresh = all.slice(seen);
    seen = all.length;
    return fresh;
  };
}

describe('RunningTradeStore', () => {
  it('two views on one code send one "sub"; the first leaving sends nothing, the second "unsub"', async () => {
    await market.open();
    const sent = commandsSince();
    const a: number[] = [];
    const b: number[] = [];
    const ra = store.subscribe(['BKNU'], (t) => a.push(t.id));
    const rb = store.subscribe(['BKNU'], (t) => b.push(t.id));
    expect(sent()).toEqual(['sub|market|trade|BKNU']);
    tradeFrame('BKNU');
    tradeFrame('ARSA');
    expect([a, b]).toEqual([[1], [1]]);
    ra();
    expect(sent()).toEqual([]);
    rb();
    expect(sent()).toEqual(['unsub|market|trade|BKNU']);
    tradeFrame('BKNU');
    expect(b).toEqual([1]);
  });

  it('"ALL" beside two codes: the server follows ALL; when it leaves the codes come back in one command', async () => {
    await market.open();
    const sent = commandsSince();
    const codes: string[] = [];
    const all: string[] = [];
    const rCodes = store.subscribe(['BKNU', 'ARSA', 'ALL'], (t) => codes.push(t.code));
    expect(sent()).toEqual(['sub|market|trade|BKNU,ARSA']);
    const rAll = store.subscribe([], (t) => all.push(t.code));
    expect(sent()).toEqual(['unsub|market|trade|BKNU,ARSA', 'sub|market|trade|ALL']);
    const rAll2 = store.subscribe([], () => {});
    expect(sent()).toEqual([]);
    tradeFrame('BKNU');
    tradeFrame('TKSI');
    expect(all).toEqual(['BKNU', 'TKSI']);
    expect(codes).toEqual(['BKNU']);
    rAll();
    expect(sent()).toEqual([]);
    rAll2();
    expect(sent()).toEqual(['unsub|market|trade|ALL', 'sub|market|trade|BKNU,ARSA']);
    // While ALL is followed, codes come and go without commands.
    const rAll3 = store.subscribe([], () => {});
    sent();
    const rMore = store.subscribe(['PTRK'], () => {});
    rMore();
    expect(sent()).toEqual([]);
    rAll3();
    rCodes();
    expect(sent()).toEqual(['unsub|market|trade|ALL', 'sub|market|trade|BKNU,ARSA', 'unsub|market|trade|BKNU,ARSA']);
  });

  it('commands wait for the connection; every "open" subscribes everything held in one command', async () => {
    const heard: number[] = [];
    store.subscribe(['BKNU'], (t) => heard.push(t.id));
    store.subscribe(['ARSA', 'BKNU'], () => {});
    expect(market.commands()).toEqual([]);
    await market.open();
    expect(market.commands()).toEqual(['sub|market|trade|BKNU,ARSA']);
    await market.drop();
    await market.open();
    expect(market.commands()).toEqual(['sub|market|trade|BKNU,ARSA', 'sub|market|trade|BKNU,ARSA']);
    const all = store.subscribe([], () => {});
    await market.drop();
    await market.open();
    expect(market.commands().at(-1)).toBe('sub|market|trade|ALL');
    all();
    tradeFrame('BKNU');
    expect(heard).toEqual([1]);
  });
});

describe('useRunningTrade', () => {
  it('25 trades within one 150 ms tick with 10 rows show the 10 newest, newest first', async () => {
    await market.open();
    const view = useRunningTrade(['BKNU'], store);
    view.setCount(10);
    for (let i = 0; i < 25; i++) tradeFrame('BKNU');
    expect(view.data.value).toEqual([]);
    vi.advanceTimersByTime(150);
    expect(view.data.value.map((t) => t.id)).toEqual([25, 24, 23, 22, 21, 20, 19, 18, 17, 16]);
    view.destroy();
  });

  it('a flood of every stock between two ticks (1,000 trades, 10 rows) shows the 10 newest, and fewer rows after keep the newest', async () => {
    await market.open();
    const view = useRunningTrade([], store);
    view.setCount(10);
    for (let i = 0; i < 1000; i++) tradeFrame(i % 3 ? 'BKNU' : 'ARSA');
    view.setCount(4);
    vi.advanceTimersByTime(150);
    expect(view.data.value.map((t) => t.id)).toEqual([1000, 999, 998, 997]);
    view.destroy();
  });

  it('setCount from 20 to 10 keeps the 10 newest', async () => {
    await market.open();
    const view = useRunningTrade([], store);
    for (let i = 0; i < 30; i++) tradeFrame(i % 2 ? 'BKNU' : 'ARSA');
    vi.advanceTimersByTime(150);
    expect(view.data.value).toHaveLength(20);
    view.setCount(10);
    expect(view.data.value.map((t) => t.id)).toEqual([30, 29, 28, 27, 26, 25, 24, 23, 22, 21]);
    view.destroy();
  });

  it('a new code list unsubscribes at once and follows the new one 200 ms later, from an empty list', async () => {
    await market.open();
    const sent = commandsSince();
    const view = useRunningTrade(['BKNU'], store);
    tradeFrame('BKNU');
    vi.advanceTimersByTime(150);
    expect(view.data.value).toHaveLength(1);
    sent();
    view.setCode(['ARSA']);
    expect(sent()).toEqual(['unsub|market|trade|BKNU']);
    vi.advanceTimersByTime(199);
    expect(sent()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent()).toEqual(['sub|market|trade|ARSA']);
    expect(view.data.value).toEqual([]);
    tradeFrame('ARSA');
    vi.advanceTimersByTime(150);
    expect(view.data.value.map((t: RunningTrade) => t.code)).toEqual(['ARSA']);
    view.setCode(null);
    vi.advanceTimersByTime(200);
    expect(sent()).toEqual(['unsub|market|trade|ARSA']);
    expect(view.data.value).toEqual([]);
    view.destroy();
    expect(store.codes()).toEqual([]);
  });
});

describe('running trade table rules', () => {
  it('columns, row count and action labels', () => {
    expect(RUNNING_TRADE_COLUMNS.map((c) => c.header)).toEqual(['Time', 'Code', 'Action', 'Lot', 'Price', 'Ch%']);
    expect(runningTradeLayout(false).template).toBe('3.5rem 4rem 2.8rem 3.2rem minmax(0, 1fr) 3rem');
    expect(runningTradeLayout(true).template).toBe('3.7rem 3rem 3.5rem minmax(0, 1fr) 3rem');
    expect([0, 26, 27, 260].map(runningTradeRowCount)).toEqual([1, 2, 3, 11]);
    expect(['B', 'S', 'P', 'X'].map(actionLabel)).toEqual(['Buy', 'Sell', '-', 'Sell']);
  });
});
