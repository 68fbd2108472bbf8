import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocketFactory, flush, KeyCalls } from '../testing/fakeWebSocket';
import { BATCH_MS, batchSchedule, FrameBatch } from './frameBatch';
import { MarketSocket } from './MarketSocket';
import type { SocketState } from './WebSocketConnection';

let factory: FakeSocketFactory;
let socket: MarketSocket;
/** Everything the market socket's listeners heard, in order. */
let heard: string[];
/** How many times the handlers ran in separate timer turns: each batch is one turn. */
let turns: number;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  // The batches must go out without animation frames (hidden pages and host windows have none).
  vi.stubGlobal('requestAnimationFrame', () => {
    throw new Error('no animation frame here');
  });
  factory = new FakeSocketFactory();
  socket = new MarketSocket('ws://127.0.0.1:4000/market', new KeyCalls().request, {
    webSocket: factory.create,
    reload: vi.fn(),
    batch: true,
  });
  heard = [];
  turns = 0;
  let lastTurn = -1;
  const note = (text: string) => {
    const now = Date.now();
    if (now !== lastTurn) turns += 1;
    lastTurn = now;
    heard.push(text);
  };
  socket.onStateChange((state: SocketState) => heard.push(`state:${state}`));
  for (const code of ['BBCA', 'TLKM']) {
    socket.onDataPrice(code, (p) => note(`price:${p.code}:${p.current}`));
    socket.onDataOrderBook(code, (b) => note(`book:${b.code}`));
  }
  socket.onDataTrade('ALL', (t) => note(`trade:${t.code}:${t.id}`));
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function connectOpen(): Promise<() => void> {
  const dispose = socket.connect();
  await vi.advanceTimersByTimeAsync(1);
  factory.last.open();
  await flush();
  heard = [];
  return dispose;
}

const price = (code: string, last: number) => `price$${code}|${last}|4500|4550|4600|4400`;
const book = (code: string) => `order_book$${code}?B|15|3|995:5:1`;
const trade = (code: string, id: number) => `trade$${id}|${code}|B|09:00:0${id % 10}|1|4500|+|0.5`;

describe('a batched market socket', () => {
  it('hands a batch on once, after about a frame, in arrival order across stocks and kinds, without animation frames', async () => {
    await connectOpen();
    const ws = factory.last;
    const frames = [price('BBCA', 4600), trade('TLKM', 1), book('TLKM'), price('TLKM', 3000), trade('BBCA', 2), book('BBCA'), price('BBCA', 4610)];
    for (const f of frames) ws.receive(f);
    // Queued only: nothing parsed or told yet.
    expect(heard).toEqual([]);
    await vi.advanceTimersByTimeAsync(BATCH_MS);
    expect(heard).toEqual([
      'price:BBCA:4600',
      'trade:TLKM:1',
      'book:TLKM',
      'price:TLKM:3000',
      'trade:BBCA:2',
      'book:BBCA',
      'price:BBCA:4610',
    ]);
    expect(turns).toBe(1);
  });

  it('under a flood that holds the timer back, a message after the batch time takes the batch with it', () => {
    const now = { t: 0 };
    const delivered: string[] = [];
    const schedule = vi.fn(() => () => {});
    const batch = new FrameBatch((d) => delivered.push(d), { schedule, now: () => now.t });
    batch.push('a');
    now.t = 10;
    batch.push('b');
    expect(delivered).toEqual([]);
    now.t = BATCH_MS;
    batch.push('c');
    expect(delivered).toEqual(['a', 'b', 'c']);
    expect(schedule).toHaveBeenCalledTimes(1);
    batch.push('d');
    expect(schedule).toHaveBeenCalledTimes(2);
    batch.drain();
    expect(delivered).toEqual(['a', 'b', 'c', 'd']);
  });

  it('a close by the server hands on what came before it first, then tells the state; nothing is left for the next connection', async () => {
    await connectOpen();
    const ws = factory.last;
    ws.receive(price('BBCA', 4600));
    ws.receive(trade('BBCA', 3));
    ws.drop(1006);
    expect(heard).toEqual(['price:BBCA:4600', 'trade:BBCA:3', 'state:closed']);
    await vi.advanceTimersByTimeAsync(BATCH_MS * 10);
    expect(heard).toHaveLength(3);
  });

  it('the owner leaving mid-batch drops the rest of it', async () => {
    const dispose = await connectOpen();
    const ws = factory.last;
    socket.onDataPrice('BBCA', () => dispose());
    ws.receive(trade('TLKM', 4));
    ws.receive(price('BBCA', 4600));
    ws.receive(trade('TLKM', 5));
    await vi.advanceTimersByTimeAsync(BATCH_MS);
    expect(heard).toEqual(['trade:TLKM:4', 'price:BBCA:4600', 'state:closed']);
    await vi.advanceTimersByTimeAsync(BATCH_MS * 10);
    expect(heard).toHaveLength(3);
  });

  it('keeps answering the keep-alive, within the batch', async () => {
    await connectOpen();
    const ws = factory.last;
    ws.receive('ping');
    expect(ws.sent).not.toContain('pong');
    await vi.advanceTimersByTimeAsync(BATCH_MS);
    expect(ws.sent).toContain('pong');
  });
});

describe('batchSchedule', () => {
  it('uses the next task, not a timer, in a hidden page', async () => {
    vi.useRealTimers();
    vi.spyOn(document, 'hidden', 'get').mockReturnValue(true);
    const timer = vi.spyOn(globalThis, 'setTimeout');
    const ran = await new Promise<boolean>((resolve) => {
      batchSchedule(() => resolve(true), 60_000);
    });
    expect(ran).toBe(true);
    expect(timer).not.toHaveBeenCalled();
  });

  it('a cancelled hidden-page batch does not run', async () => {
    vi.useRealTimers();
    vi.spyOn(document, 'hidden', 'get').mockReturnValue(true);
    const run = vi.fn();
    batchSchedule(run, 0)();
    // A later task of the same kind has come through once the cancelled one would have.
    await new Promise<void>((resolve) => batchSchedule(resolve, 0));
    expect(run).not.toHaveBeenCalled();
  });
});
