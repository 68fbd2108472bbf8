import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocketFactory, flush, KeyCalls } from '../testing/fakeWebSocket';
import { MarketSocket } from './MarketSocket';
import { streamWorkerHub, type WorkerLike } from './workerSocket';
import type { WebSocketFactory } from './WebSocketConnection';
import type { FromWorker, ToWorker } from './workerProtocol';

/** The page's side of a worker: what the page posted, and the worker's answers played back by the test. */
class FakeWorker implements WorkerLike {
  readonly posted: ToWorker[] = [];
  readonly #listeners = new Map<string, Array<(event: Event) => void>>();

  postMessage(message: ToWorker): void {
    this.posted.push(message);
  }

  addEventListener(type: string, listener: (event: Event) => void): void {
    this.#listeners.set(type, [...(this.#listeners.get(type) ?? []), listener]);
  }

  answer(data: FromWorker): void {
    for (const l of this.#listeners.get('message') ?? []) l({ data } as MessageEvent);
  }

  crash(): void {
    for (const l of this.#listeners.get('error') ?? []) l({ type: 'error' } as Event);
  }
}

let worker: FakeWorker;
let native: FakeSocketFactory;
let hub: WebSocketFactory;
let socket: MarketSocket;
let heard: string[];

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  worker = new FakeWorker();
  native = new FakeSocketFactory();
  hub = streamWorkerHub(() => worker, native.create);
  socket = new MarketSocket('ws://127.0.0.1:4000/market', new KeyCalls().request, { webSocket: hub, reload: vi.fn(), batch: true });
  heard = [];
  socket.onStateChange((state) => heard.push(`state:${state}`));
  socket.onDataPrice('BBCA', (p) => heard.push(`price:${p.current}`));
  socket.onDataTrade('ALL', (t) => heard.push(`trade:${t.id}`));
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const price = (last: number) => `price$BBCA|${last}|4500|4550|4600|4400`;
const trade = (id: number) => `trade$${id}|TLKM|B|09:00:01|1|3000|+|0.5`;

async function startAttempt(): Promise<() => void> {
  const dispose = socket.connect();
  await vi.advanceTimersByTimeAsync(1);
  return dispose;
}

describe('market sockets in the stream worker', () => {
  it('waits for the worker to listen, then hands each batch on as it comes, in order, without a second queue', async () => {
    await startAttempt();
    expect(worker.posted).toEqual([]);
    worker.answer({ id: 0, type: 'ready', readyState: 0 });
    expect(worker.posted).toEqual([{ op: 'open', id: 1, url: 'ws://127.0.0.1:4000/market?key=k1' }]);
    worker.answer({ id: 1, type: 'open', readyState: 1 });
    await flush();
    expect(socket.state.value).toBe('open');
    socket.subscribe('price', 'BBCA');
    expect(worker.posted.at(-1)).toEqual({ op: 'send', id: 1, data: 'sub|market|price|BBCA' });
    heard = [];
    worker.answer({ id: 1, type: 'frames', frames: [price(4600), trade(1), price(4610), trade(2)], readyState: 1 });
    expect(heard).toEqual(['price:4600', 'trade:1', 'price:4610', 'trade:2']);
    worker.answer({ id: 1, type: 'close', readyState: 3, code: 1006 });
    expect(heard.at(-1)).toBe('state:closed');
  });

  it('a page closing its socket tells the worker; the worker\'s close ends it', async () => {
    const dispose = await startAttempt();
    worker.answer({ id: 0, type: 'ready', readyState: 0 });
    worker.answer({ id: 1, type: 'open', readyState: 1 });
    await flush();
    dispose();
    expect(worker.posted.at(-1)).toEqual({ op: 'close', id: 1 });
    expect(socket.state.value).toBe('closed');
  });

  it('a worker that fails before the socket opened leaves it to the page, and the page opens later ones itself', async () => {
    await startAttempt();
    worker.crash();
    expect(native.sockets.map((s) => s.url)).toEqual(['ws://127.0.0.1:4000/market?key=k1']);
    native.last.open();
    await flush();
    expect(socket.state.value).toBe('open');
    heard = [];
    socket.subscribe('price', 'BBCA');
    expect(native.last.sent).toEqual(['sub|market|price|BBCA']);
    native.last.receive(price(4700));
    // The page's own socket: its messages go through the page's batch again.
    expect(heard).toEqual([]);
    await vi.advanceTimersByTimeAsync(16);
    expect(heard).toEqual(['price:4700']);
    expect(hub('ws://127.0.0.1:4000/market?key=x')).toBe(native.last);
  });
});
