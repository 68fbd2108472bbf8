// Bench page: the real market socket, live price store and order-book store fed from sim's market
// stream, with meters the driver (../run.mjs) reads through `window.bench`.
import type { ApiResult } from '../../../ui/session/api/apiRequest';
import { ALL_TRADES, MarketSocket } from '../../../ui/stream/connection/MarketSocket';
import type { WebSocketFactory, WebSocketLike } from '../../../ui/stream/connection/WebSocketConnection';
import { LivePriceStore } from '../../../ui/stream/live/livePriceStore';
import type { CompanyPrice } from '../../../ui/stream/live/types';
import { OrderBookStore } from '../../../ui/market/orderbook/OrderBookStore';
import type { OrderBook } from '../../../ui/stream/parse/orderBook';
import type { RunningTrade } from '../../../ui/stream/parse/trade';

/** Trade ids of flood frames are this plus the frame's index in the flood. */
const FLOOD_TRADE_ID_BASE = 1_000_000_000;
/** Rows a running-trade table keeps; the stand-in trade list is cut to this. */
const TRADE_ROWS = 20;

let token = '';

async function api<T>(path: string, method = 'GET'): Promise<ApiResult<T>> {
  try {
    const res = await fetch('/api' + path, { method, headers: { Authorization: `Bearer ${token}` } });
    const body = (await res.json().catch(() => ({}))) as { data?: T; message?: string };
    if (res.ok) return { success: true, code: res.status, data: body.data, message: body.message ?? '' };
    return { success: false, code: res.status, message: body.message || 'REQUEST_FAILED' };
  } catch (err) {
    return { success: false, code: 501, message: String(err) };
  }
}

const marketKey = () => api<string>('/identity/socket-token/market', 'POST');

// ---- arrival meter: every message as the browser hands it over, before the socket's own handler ----

interface Meter {
  count: number;
  first: number;
  last: number;
  /** Flood rate of the current step, to turn a trade id into the moment sim meant to send it. */
  rate: number;
  /** Range of (arrival − planned send time) over the trade frames; its width is the worst hold-up. */
  minOffset: number;
  maxOffset: number;
  recordCap: number;
  recorded: string[];
}

const meter: Meter = { count: 0, first: 0, last: 0, rate: 1, minOffset: Infinity, maxOffset: -Infinity, recordCap: 0, recorded: [] };

function onArrive(data: unknown): void {
  const t = performance.now();
  if (meter.count++ === 0) meter.first = t;
  meter.last = t;
  if (typeof data !== 'string') return;
  if (data.charCodeAt(0) === 116 && data.startsWith('trade$')) {
    const index = Number(data.slice(6, data.indexOf('|'))) - FLOOD_TRADE_ID_BASE;
    if (index >= 0) {
      const offset = t - (index * 1000) / meter.rate;
      if (offset < meter.minOffset) meter.minOffset = offset;
      if (offset > meter.maxOffset) meter.maxOffset = offset;
    }
  }
  if (meter.recorded.length < meter.recordCap) meter.recorded.push(data);
}

const meteredWebSocket: WebSocketFactory = (url) => {
  const ws = new WebSocket(url);
  // Added before the connection's own listener, so it runs first for every message.
  ws.addEventListener('message', (event) => onArrive(event.data));
  return ws as unknown as WebSocketLike;
};

// ---- the stores under test ----

const applied = { price: 0, book: 0, trade: 0, resolves: 0 };

interface StoreSet {
  socket: MarketSocket;
  prices: LivePriceStore;
  books: OrderBookStore;
  trades: RunningTrade[];
  priceReady: Set<string>;
  bookReady: Set<string>;
}

/** Live prices, order books and every trade of `codes` through one market connection. */
function makeStores(socket: MarketSocket, codes: readonly string[]): StoreSet {
  const prices = new LivePriceStore(socket, {
    getPriceMany: (list: readonly string[]) =>
      api<Record<string, CompanyPrice>>(`/catalog/company/price?codes=${list.map(encodeURIComponent).join(',')}`),
  });
  const books = new OrderBookStore({
    socket,
    getOrderBook: (code: string) => api<OrderBook>(`/catalog/company/${encodeURIComponent(code)}/order-book`),
    // Counted instead of printed: console output would travel to the driver for every crossed book.
    log: () => {
      applied.resolves++;
    },
  });
  const set: StoreSet = { socket, prices, books, trades: [], priceReady: new Set(), bookReady: new Set() };
  // Until a running-trade store exists, the trade path is the socket's "ALL" trade listeners feeding a
  // newest-first list cut to a table's rows, as such a store's view would keep it.
  socket.onDataTrade(ALL_TRADES, (trade) => {
    applied.trade++;
    set.trades.unshift(trade);
    if (set.trades.length > TRADE_ROWS) set.trades.length = TRADE_ROWS;
  });
  socket.onStateChange((state) => {
    if (state === 'open') socket.subscribe('trade', ALL_TRADES);
  });
  for (const code of codes) {
    prices.subscribe(code, (status) => {
      if (status !== 'sent') return;
      if (set.priceReady.has(code)) applied.price++;
      else set.priceReady.add(code);
    });
    books.subscribe(code, (loading) => {
      if (loading) return;
      if (set.bookReady.has(code)) applied.book++;
      else set.bookReady.add(code);
    });
  }
  return set;
}

async function untilReady(set: StoreSet, codes: readonly string[], timeoutMs: number): Promise<boolean> {
  const end = performance.now() + timeoutMs;
  while (performance.now() < end) {
    if (set.socket.isOpen && set.priceReady.size === codes.length && set.bookReady.size === codes.length) return true;
    await new Promise((r) => setTimeout(r, 20));
  }
  return false;
}

// ---- replay: recorded frames through a socket that needs no network ----

class ReplaySocket implements WebSocketLike {
  readyState = 1;
  readonly #message: Array<(event: Event) => void> = [];

  send(): void {}

  close(): void {
    this.readyState = 3;
  }

  addEventListener(type: string, listener: (event: Event) => void): void {
    if (type === 'message') this.#message.push(listener);
  }

  removeEventListener(type: string, listener: (event: Event) => void): void {
    if (type !== 'message') return;
    const at = this.#message.indexOf(listener);
    if (at >= 0) this.#message.splice(at, 1);
  }

  deliver(data: string): void {
    const event = { type: 'message', data } as unknown as Event;
    for (const listener of this.#message) listener(event);
  }
}

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// ---- main-thread watch: long tasks and the lateness of a 10 ms timer ----

const WATCH_INTERVAL_MS = 10;
let longTasks: number[] = [];
let observer: PerformanceObserver | null = null;
let watchTimer: ReturnType<typeof setInterval> | undefined;
let watchLast = 0;
let watchMaxGap = 0;

// ---- the driver's handle ----

let live: StoreSet | null = null;
let bare: WebSocket | null = null;
let sink = 0;

const bench = {
  init(accessToken: string): void {
    token = accessToken;
  },

  /** Clears the meters for a step at `rate` frames/s; the first `record` frames are kept for replay. */
  reset(rate: number, record = 0): void {
    Object.assign(meter, { count: 0, first: 0, last: 0, rate, minOffset: Infinity, maxOffset: -Infinity, recordCap: record });
    if (record > 0) meter.recorded = [];
    applied.price = applied.book = applied.trade = applied.resolves = 0;
  },

  stats() {
    const lag = meter.maxOffset >= meter.minOffset ? meter.maxOffset - meter.minOffset : null;
    return { count: meter.count, first: meter.first, last: meter.last, lagMs: lag, applied: { ...applied }, recorded: meter.recorded.length };
  },

  /** A plain browser WebSocket on the market stream that only counts: the browser's own ceiling. */
  async openBare(): Promise<string> {
    const key = await marketKey();
    if (!key.success || typeof key.data !== 'string') return `no key: ${key.code} ${key.message}`;
    const ws = new WebSocket(`ws://${location.host}/market?key=${encodeURIComponent(key.data)}`);
    ws.onmessage = (event) => onArrive(event.data);
    return new Promise((resolve) => {
      ws.onopen = () => {
        bare = ws;
        resolve('open');
      };
      ws.onerror = () => resolve('failed to connect');
    });
  },

  /** A plain socket on the loopback reference server; a message may carry several frames, one a line. */
  async openReference(port: number, rate: number, count: number, batch: number): Promise<string> {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/feed?rate=${rate}&count=${count}&batch=${batch}`);
    ws.onmessage = (event) => {
      const text = String(event.data);
      let lines = 1;
      for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) lines++;
      const t = performance.now();
      if (meter.count === 0) meter.first = t;
      meter.count += lines;
      meter.last = t;
    };
    return new Promise((resolve) => {
      ws.onopen = () => {
        bare = ws;
        resolve('open');
      };
      ws.onerror = () => resolve('failed to connect');
    });
  },

  recordedFrames(): string[] {
    return meter.recorded;
  },

  closeBare(): void {
    bare?.close();
    bare = null;
  },

  /** The real socket and stores on the market stream, every code subscribed to prices, books and trades. */
  async openStores(codes: string[]): Promise<string> {
    const socket = new MarketSocket(`ws://${location.host}/market`, marketKey, { webSocket: meteredWebSocket, reload: () => {} });
    live = makeStores(socket, codes);
    socket.connect();
    return (await untilReady(live, codes, 15_000)) ? 'ready' : `not ready: ${live.priceReady.size} prices, ${live.bookReady.size} books`;
  },

  startWatch(): void {
    longTasks = [];
    observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) longTasks.push(entry.duration);
    });
    observer.observe({ type: 'longtask' });
    watchLast = performance.now();
    watchMaxGap = 0;
    watchTimer = setInterval(() => {
      const t = performance.now();
      if (t - watchLast > watchMaxGap) watchMaxGap = t - watchLast;
      watchLast = t;
    }, WATCH_INTERVAL_MS);
  },

  stopWatch() {
    const supported = PerformanceObserver.supportedEntryTypes.includes('longtask');
    for (const entry of observer?.takeRecords() ?? []) longTasks.push(entry.duration);
    observer?.disconnect();
    observer = null;
    clearInterval(watchTimer);
    return {
      supported,
      longTasks: longTasks.length,
      longestTaskMs: longTasks.length ? Math.max(...longTasks) : 0,
      timerLatenessMs: Math.max(0, watchMaxGap - WATCH_INTERVAL_MS),
    };
  },

  /**
   * The recorded frames, side by side: a bare `split('|')` of each, and each delivered as a message to
   * a second set of the real socket and stores. Rounds alternate their order; medians are returned.
   */
  async replay(codes: string[], rounds: number, passes: number) {
    const frames = meter.recorded.slice();
    if (frames.length === 0) return { error: 'no frames recorded' };
    const wire = new ReplaySocket();
    const socket = new MarketSocket('ws://replay/market', async () => ({ success: true, code: 200, data: 'replay', message: '' }), {
      webSocket: () => wire,
      reload: () => {},
    });
    const set = makeStores(socket, codes);
    const dispose = socket.connect();
    if (!(await untilReady(set, codes, 15_000))) return { error: 'replay stores not ready' };

    const kinds = new Map<string, string[]>([['all', frames]]);
    for (const f of frames) {
      const type = f.slice(0, f.indexOf('$'));
      if (!kinds.has(type)) kinds.set(type, []);
      kinds.get(type)!.push(f);
    }
    const counted = () => applied.price + applied.book + applied.trade;
    // Each timing covers the list `passes` times, so that it lasts tens of milliseconds and the page's
    // coarse clock does not matter.
    const runSplit = (list: string[]) => {
      const t = performance.now();
      let n = 0;
      for (let p = 0; p < passes; p++) for (let i = 0; i < list.length; i++) n += list[i].split('|').length;
      sink += n;
      return performance.now() - t;
    };
    const runApply = (list: string[]) => {
      const t = performance.now();
      for (let p = 0; p < passes; p++) for (let i = 0; i < list.length; i++) wire.deliver(list[i]);
      return performance.now() - t;
    };
    const results: Record<string, { frames: number; splitMs: number; applyMs: number }> = {};
    let appliedPerRound = 0;
    for (const [kind, list] of kinds) {
      // Warm both paths up before timing.
      runSplit(list);
      runApply(list);
      const split: number[] = [];
      const apply: number[] = [];
      for (let r = 0; r < rounds; r++) {
        const before = counted();
        if (r % 2 === 0) {
          split.push(runSplit(list));
          apply.push(runApply(list));
        } else {
          apply.push(runApply(list));
          split.push(runSplit(list));
        }
        if (kind === 'all') appliedPerRound = (counted() - before) / passes;
        await new Promise((r2) => setTimeout(r2, 0));
      }
      results[kind] = { frames: list.length, splitMs: median(split) / passes, applyMs: median(apply) / passes };
    }
    dispose();
    return { frames: frames.length, appliedPerRound, ...results.all, kinds: results, sink: sink % 7 };
  },
};

// ---- the driver's line: no devtools protocol is attached (it would report every frame it sees) ----

type Call = { id: number; method: keyof typeof bench; args: unknown[] };

/** Fetches calls from the driver's loopback server, runs them and posts their results, until told to stop. */
async function serveDriver(ctl: string): Promise<void> {
  const post = (path: string, value: unknown) =>
    fetch(ctl + path, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: JSON.stringify(value ?? null) });
  addEventListener('error', (e) => void post('/error', String(e.message)));
  addEventListener('unhandledrejection', (e) => void post('/error', String(e.reason)));
  for (;;) {
    let call: Call | null;
    try {
      call = (await (await fetch(ctl + '/next')).json()) as Call | null;
    } catch {
      await new Promise((r) => setTimeout(r, 200));
      continue;
    }
    if (!call) return;
    let answer: { value?: unknown; error?: string };
    try {
      const fn = bench[call.method] as (...a: unknown[]) => unknown;
      answer = { value: await fn.apply(bench, call.args) };
    } catch (err) {
      answer = { error: String(err) };
    }
    await post(`/done/${call.id}`, answer);
  }
}

const ctl = new URLSearchParams(location.search).get('ctl');
if (ctl && /^[0-9]{1,5}$/.test(ctl)) void serveDriver(`http://127.0.0.1:${ctl}`);
