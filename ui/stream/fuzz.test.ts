import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MarketSocket } from './connection/MarketSocket';
import { TradeSocket } from './connection/TradeSocket';
import { splitFrame } from './parse/frame';
import { parseOrderBookFrame } from './parse/orderBook';
import { parsePriceFrame } from './parse/price';
import { parseStatusFrame } from './parse/status';
import { parseTradeFrame } from './parse/trade';
import { parseBalanceFrame, parseOrderFrame, parseStockFrame } from './parse/tradeFrames';
import { FakeSocketFactory, flush, KeyCalls } from './testing/fakeWebSocket';

/** Small seeded generator, so that a failing run can be repeated exactly. */
function mulberry32(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const GOOD = [
  'price$BBCA|4500|4600|4550|4610|4490',
  'price$TLKM|3000|0|3000|3010|2990',
  'order_book$BBCA?S|4500|4600|4400|4550|1200|5400000|4520.5;B|300|7|4500:100:3_4490:200:4;O|120|3|4510:20:1_4520:100:2;T|4500|10|4490|5|4510|6',
  'order_book$TLKM?B|0|0|;O|1|1|3010:1:1',
  'trade$17|BBCA|B|09:01:02|10|4500|+|1.25',
  'trade$18|TLKM|S|09:01:03|1|3000|-|0.5',
  'status$TRADE|3|2',
  'BC$reload',
  'ping',
  'pong',
  'order$M|OPEN|42|J123|1000|10|1700000000000|msg|day|limit|3|BBCA|BUY|RG|true|req-1|17',
  'order$RW|BAD|9|J|1000|1|0|Rejected|day|limit|0',
  'balance$1|2|3|4|5|6|7|8|9|1',
  'stock$BBCA:100:200:4500.5:4600|TLKM:1:2:3:4',
];
const ALPHABET = '$|?;:_.-+0123456789BSTOAMRWpriceordbktalsNULE \u0000\u00e9\ud83d';

function randomText(rnd: () => number, max: number): string {
  const n = Math.floor(rnd() * max);
  let out = '';
  for (let i = 0; i < n; i++) out += ALPHABET[Math.floor(rnd() * ALPHABET.length)];
  return out;
}

function mutate(rnd: () => number, text: string): string {
  let out = text;
  const edits = 1 + Math.floor(rnd() * 4);
  for (let e = 0; e < edits; e++) {
    const at = Math.floor(rnd() * (out.length + 1));
    const kind = Math.floor(rnd() * 6);
    if (kind === 0) out = out.slice(0, at) + out.slice(at + 1);
    else if (kind === 1) out = out.slice(0, at) + ALPHABET[Math.floor(rnd() * ALPHABET.length)] + out.slice(at);
    else if (kind === 2) out = out.slice(0, at);
    else if (kind === 3) out = out.slice(0, at) + out.slice(at, at + 8) + out.slice(at);
    else if (kind === 4) out = out.slice(0, at) + (rnd() < 0.5 ? '|' : '$') + out.slice(at);
    else out = out.slice(0, at) + String(Math.floor(rnd() * 1e12) * (rnd() < 0.5 ? -1 : 1)) + out.slice(at);
  }
  return out;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('fuzz', () => {
  it('a million random and mutated frames: nothing throws out and both connections stay open', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const factory = new FakeSocketFactory();
    const keys = new KeyCalls();
    const reload = vi.fn();
    const market = new MarketSocket('ws://h/market', keys.request, { webSocket: factory.create, reload });
    const trade = new TradeSocket('ws://h/trade', keys.request, { webSocket: factory.create });
    market.connect();
    trade.connect();
    await vi.advanceTimersByTimeAsync(1);
    const [marketWs, tradeWs] = factory.sockets;
    marketWs.open();
    tradeWs.open();
    await flush();

    let delivered = 0;
    const count = () => void delivered++;
    for (const code of ['BBCA', 'TLKM', '']) {
      market.onDataPrice(code, count);
      market.onDataOrderBook(code, count);
      market.onDataTrade(code, count);
    }
    market.onDataTrade('ALL', count);
    market.onStatus(count);
    trade.onOrder(count);
    trade.onPortfolioBalance(count);
    trade.onPortfolioStock(count);

    const rnd = mulberry32(20260101);
    const parsers = [parsePriceFrame, parseOrderBookFrame, parseTradeFrame, parseStatusFrame, parseOrderFrame, parseBalanceFrame, parseStockFrame];
    for (let i = 0; i < 1_000_000; i++) {
      const base = GOOD[Math.floor(rnd() * GOOD.length)];
      const frame = rnd() < 0.1 ? randomText(rnd, 60) : rnd() < 0.1 ? base : mutate(rnd, base);
      (i & 1 ? tradeWs : marketWs).receive(frame);
      const payload = splitFrame(frame)?.payload ?? frame;
      parsers[i % parsers.length](payload);
      if ((i & 0xffff) === 0) {
        marketWs.sent.length = 0;
        tradeWs.sent.length = 0;
      }
    }

    expect(errors).not.toHaveBeenCalled();
    expect(delivered).toBeGreaterThan(10_000);
    expect(reload).toHaveBeenCalled();
    for (const [socket, ws] of [[market, marketWs], [trade, tradeWs]] as const) {
      expect(socket.state.value).toBe('open');
      expect(ws.closedByClient).toBe(false);
    }
    expect(factory.sockets).toHaveLength(2);
  }, 60_000);
});
