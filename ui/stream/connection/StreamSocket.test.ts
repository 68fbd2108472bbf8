import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeSocketFactory, flush, KeyCalls } from '../testing/fakeWebSocket';
import { MarketSocket } from './MarketSocket';
import type { SocketState } from './WebSocketConnection';

let factory: FakeSocketFactory;
let keys: KeyCalls;
let socket: MarketSocket;
let states: SocketState[];

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  factory = new FakeSocketFactory();
  keys = new KeyCalls();
  socket = new MarketSocket('ws://127.0.0.1:4000/market', keys.request, { webSocket: factory.create, reload: vi.fn() });
  states = [];
  socket.onStateChange((s) => states.push(s));
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Connects and lets the first attempt reach the socket's opening. */
async function startAttempt(onStale?: () => void): Promise<() => void> {
  const dispose = socket.connect(onStale);
  await vi.advanceTimersByTimeAsync(1);
  return dispose;
}

async function connectOpen(onStale?: () => void): Promise<() => void> {
  const dispose = await startAttempt(onStale);
  factory.last.open();
  await flush();
  return dispose;
}

describe('an attempt', () => {
  it('fetches a key, opens endpoint?key= and tells the state listeners "open" once', async () => {
    expect(socket.state.value).toBe('closed');
    socket.connect();
    expect(factory.sockets).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(socket.state.value).toBe('connecting');
    expect(factory.last.url).toBe('ws://127.0.0.1:4000/market?key=k1');
    factory.last.open();
    await flush();
    expect(socket.state.value).toBe('open');
    expect(states).toEqual(['connecting', 'open']);
  });

  it('connect while connected opens no second connection', async () => {
    await connectOpen();
    const again = socket.connect();
    await vi.advanceTimersByTimeAsync(60000);
    again();
    expect(factory.sockets).toHaveLength(1);
    expect(keys.calls).toBe(1);
    expect(socket.state.value).toBe('open');
  });

  it('times out after 10 s without open, then retries 5 s later with a new key', async () => {
    await startAttempt();
    const first = factory.last;
    await vi.advanceTimersByTimeAsync(9999);
    expect(socket.state.value).toBe('connecting');
    await vi.advanceTimersByTimeAsync(1);
    expect(socket.state.value).toBe('closed');
    expect(first.closedByClient).toBe(true);
    expect(console.warn).toHaveBeenCalledWith('failed to connect', expect.any(String));
    await vi.advanceTimersByTimeAsync(4999);
    expect(factory.sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(factory.sockets).toHaveLength(2);
    expect(factory.last.url).toMatch(/\?key=k2$/);
  });

  it('an error before open fails the attempt and retries after 5 s', async () => {
    await startAttempt();
    factory.last.fail();
    await flush();
    expect(socket.state.value).toBe('closed');
    await vi.advanceTimersByTimeAsync(4999);
    expect(factory.sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(factory.sockets).toHaveLength(2);
  });

  it('an unexpected close retries after 3 s with a new key, and the listeners hear "open" again', async () => {
    const heard: Array<[SocketState, number]> = [];
    socket.onStateChange((s, code) => heard.push([s, code]));
    await connectOpen();
    factory.last.drop(1001);
    expect(socket.state.value).toBe('closed');
    expect(heard).toContainEqual(['closed', 1001]);
    await vi.advanceTimersByTimeAsync(2999);
    expect(factory.sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(factory.sockets).toHaveLength(2);
    expect(factory.last.url).toMatch(/\?key=k2$/);
    factory.last.open();
    await flush();
    expect(states.filter((s) => s === 'open')).toHaveLength(2);
  });

  it.each([
    ['a refused key call', () => keys.answer({ success: false, code: 401, message: 'Unauthorized' }), 'Unauthorized'],
    ['no answer', () => keys.answer({ success: false, code: 501, message: 'REQUEST_FAILED' }), 'REQUEST_FAILED'],
  ])('%s on the first attempt is retried 5 s later with a new key call', async (_label, fail, logged) => {
    keys.auto = false;
    await startAttempt();
    fail();
    await flush();
    expect(socket.state.value).toBe('closed');
    expect(console.warn).toHaveBeenCalledWith('failed to get key', logged);
    await vi.advanceTimersByTimeAsync(4999);
    expect(keys.calls).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(keys.calls).toBe(2);
    expect(socket.state.value).toBe('connecting');
    keys.answer({ success: true, code: 200, data: 'k-after', message: '' });
    await flush();
    expect(factory.last.url).toMatch(/\?key=k-after$/);
    factory.last.open();
    await flush();
    expect(socket.state.value).toBe('open');
    expect(factory.sockets).toHaveLength(1);
  });

  it('a key call that throws is retried 5 s later', async () => {
    let calls = 0;
    const s = new MarketSocket('ws://h/market', async () => {
      calls += 1;
      if (calls === 1) throw new Error('bridge gone');
      return { success: true, code: 200, data: 'k', message: '' };
    }, { webSocket: factory.create, reload: vi.fn() });
    s.connect();
    await vi.advanceTimersByTimeAsync(1);
    expect(s.state.value).toBe('closed');
    await vi.advanceTimersByTimeAsync(5000);
    expect(calls).toBe(2);
    expect(factory.last.url).toBe('ws://h/market?key=k');
  });

  it('the layout\'s reconnect after a missed pong keeps retrying when its key call fails', async () => {
    let dispose: () => void = () => {};
    const reconnect = () => {
      dispose();
      dispose = socket.connect(reconnect);
    };
    dispose = await connectOpen(reconnect);
    const first = factory.last;
    keys.auto = false;
    // A ping goes unanswered: 20 s to the ping, 10 s to the stale callback, 1 ms to the new attempt.
    await vi.advanceTimersByTimeAsync(30000);
    expect(first.closedByClient).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(keys.calls).toBe(2);
    keys.answer({ success: false, code: 503, message: 'Service Unavailable' });
    await flush();
    expect(socket.state.value).toBe('closed');
    await vi.advanceTimersByTimeAsync(4999);
    expect(keys.calls).toBe(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(keys.calls).toBe(3);
    keys.answer({ success: true, code: 200, data: 'k3', message: '' });
    await flush();
    factory.last.open();
    await flush();
    expect(factory.sockets).toHaveLength(2);
    expect(socket.state.value).toBe('open');
    dispose();
  });

  it('the disposer cancels a retry that waits after a failed key call', async () => {
    keys.auto = false;
    const dispose = await startAttempt();
    keys.answer({ success: false, code: 401, message: 'Unauthorized' });
    await flush();
    dispose();
    await vi.advanceTimersByTimeAsync(120000);
    expect(keys.calls).toBe(1);
    // After the disposer a connect starts afresh.
    keys.auto = true;
    socket.connect();
    await vi.advanceTimersByTimeAsync(1);
    expect(keys.calls).toBe(2);
    expect(factory.sockets).toHaveLength(1);
  });

  it('an answer with a message fails the key call even with status 200', async () => {
    keys.auto = false;
    await startAttempt();
    keys.answer({ success: true, code: 200, data: 'k', message: 'locked' });
    await flush();
    expect(factory.sockets).toHaveLength(0);
    expect(socket.state.value).toBe('closed');
  });
});

describe('the disposer', () => {
  it('during a pending key abandons the attempt: the state stays closed when the key arrives', async () => {
    keys.auto = false;
    const dispose = await startAttempt();
    dispose();
    expect(socket.state.value).toBe('closed');
    keys.answer({ success: true, code: 200, data: 'late' });
    await flush();
    await vi.advanceTimersByTimeAsync(30000);
    expect(factory.sockets).toHaveLength(0);
    expect(socket.state.value).toBe('closed');
  });

  it('during opening closes the socket that opens and changes no state', async () => {
    const dispose = await startAttempt();
    const opening = factory.last;
    dispose();
    states.length = 0;
    opening.open();
    await flush();
    expect(opening.closedByClient).toBe(true);
    expect(states).toEqual([]);
    expect(socket.state.value).toBe('closed');
  });

  it('closes the connection, stops the keep-alive and schedules nothing', async () => {
    const stale = vi.fn();
    const dispose = await connectOpen(stale);
    const open = factory.last;
    dispose();
    expect(open.closedByClient).toBe(true);
    expect(open.listenerCount()).toBe(0);
    expect(socket.state.value).toBe('closed');
    await vi.advanceTimersByTimeAsync(120000);
    expect(factory.sockets).toHaveLength(1);
    expect(stale).not.toHaveBeenCalled();
  });

  it('of an earlier connect leaves a later connection alone', async () => {
    const first = await connectOpen();
    first();
    const second = socket.connect();
    first();
    await vi.advanceTimersByTimeAsync(1);
    factory.last.open();
    await flush();
    expect(socket.state.value).toBe('open');
    second();
    expect(socket.state.value).toBe('closed');
  });
});

describe('keep-alive', () => {
  it('pings every 20 s; a pong within 10 s keeps it; none calls the stale callback', async () => {
    const stale = vi.fn();
    await connectOpen(stale);
    const ws = factory.last;
    await vi.advanceTimersByTimeAsync(19999);
    expect(ws.sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(ws.sent).toEqual(['ping']);
    await vi.advanceTimersByTimeAsync(9999);
    ws.receive('pong');
    await vi.advanceTimersByTimeAsync(10001);
    expect(stale).not.toHaveBeenCalled();
    expect(ws.sent).toEqual(['ping', 'ping']);
    await vi.advanceTimersByTimeAsync(9999);
    expect(stale).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(stale).toHaveBeenCalledTimes(1);
  });

  it('after an unexpected close with no new connection, the stale callback follows within 30 s', async () => {
    const stale = vi.fn();
    await connectOpen(stale);
    factory.last.drop();
    // Every retry fails to open.
    const failing = setInterval(() => factory.sockets.forEach((s) => s.readyState === 0 && s.fail()), 100);
    await vi.advanceTimersByTimeAsync(30000);
    clearInterval(failing);
    expect(stale).toHaveBeenCalledTimes(1);
  });

  it('a server "ping" is answered "pong" and reaches no listener', async () => {
    const status = vi.fn();
    socket.onStatus(status);
    await connectOpen();
    factory.last.receive('ping');
    factory.last.receive('ping$status|x|1|2');
    expect(factory.last.sent).toEqual(['pong', 'pong']);
    expect(status).not.toHaveBeenCalled();
  });
});

describe('frames and commands', () => {
  it('a throwing listener or a malformed frame leaves the connection open and the other listeners served', async () => {
    const good = vi.fn();
    socket.onDataPrice('BBCA', () => {
      throw new Error('view bug');
    });
    socket.onDataPrice('BBCA', good);
    await connectOpen();
    const ws = factory.last;
    for (const bad of ['price', '$x', 'price$BBCA|1', 'nope$1', new ArrayBuffer(2), 'price$BBCA|x|1|1|1|1']) ws.receive(bad);
    ws.receive('price$BBCA|4500|4600|4550|4600|4400');
    expect(good).toHaveBeenCalledTimes(1);
    expect(console.error).toHaveBeenCalledWith('error parsing data', expect.any(Error));
    expect(ws.closedByClient).toBe(false);
    expect(socket.state.value).toBe('open');
  });

  it('sends "sub" and "unsub" lines; nothing without a connection; a throwing send is returned', async () => {
    socket.subscribe('price', 'BBCA');
    expect(socket.sendToSocket('x')).toBeUndefined();
    await connectOpen();
    const ws = factory.last;
    socket.subscribe('price', 'BBCA');
    socket.unsubscribe('status', 'TRADE');
    socket.subscribe('order_book', 'TLKM', 'market');
    expect(ws.sent).toEqual(['sub|market|price|BBCA', 'unsub|market|status|TRADE', 'sub|market|order_book|TLKM']);
    ws.sendError = new Error('gone');
    expect(socket.sendToSocket('x')?.message).toBe('gone');
    socket.subscribe('price', 'X');
    expect(console.error).toHaveBeenCalled();
  });

  it('"BC$reload" reloads; other BC payloads do not', async () => {
    const reload = vi.fn();
    const s = new MarketSocket('ws://h/market', keys.request, { webSocket: factory.create, reload });
    s.connect();
    await vi.advanceTimersByTimeAsync(1);
    factory.last.open();
    await flush();
    factory.last.receive('BC$other');
    factory.last.receive('BC$');
    expect(reload).not.toHaveBeenCalled();
    factory.last.receive('BC$reload');
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('listeners of a new connection hear "open" before its first frame', async () => {
    const order: string[] = [];
    socket.onStateChange((s) => order.push(s));
    socket.onStatus((c) => order.push(`status ${c}`));
    await connectOpen();
    factory.last.receive('status$TRADE|3|2');
    expect(order).toEqual(['connecting', 'open', 'status 3']);
  });
});
