import type { WebSocketLike } from '../connection/WebSocketConnection';
import type { ApiResult } from '../../session/api/apiRequest';

type Listener = (event: Event) => void;

/** A WebSocket stand-in driven by the test: it opens, talks and closes only when told to. */
export class FakeWebSocket implements WebSocketLike {
  readyState = 0;
  readonly sent: string[] = [];
  readonly #listeners = new Map<string, Set<Listener>>();
  closedByClient = false;
  /** When set, `send` throws this. */
  sendError: Error | null = null;

  constructor(readonly url: string) {}

  addEventListener(type: string, listener: Listener): void {
    let set = this.#listeners.get(type);
    if (!set) this.#listeners.set(type, (set = new Set()));
    set.add(listener);
  }

  removeEventListener(type: string, listener: Listener): void {
    this.#listeners.get(type)?.delete(listener);
  }

  listenerCount(): number {
    let n = 0;
    for (const set of this.#listeners.values()) n += set.size;
    return n;
  }

  send(data: string): void {
    if (this.sendError) throw this.sendError;
    if (this.readyState !== 1) throw new Error('socket not open');
    this.sent.push(data);
  }

  close(): void {
    if (this.readyState >= 2) return;
    this.closedByClient = true;
    this.readyState = 3;
    this.#dispatch({ type: 'close', code: 1005 });
  }

  open(): void {
    this.readyState = 1;
    this.#dispatch({ type: 'open' });
  }

  receive(data: unknown): void {
    this.#dispatch({ type: 'message', data });
  }

  /** An error, as a browser reports a socket that could not open or broke. */
  fail(): void {
    this.readyState = 3;
    this.#dispatch({ type: 'error' });
    this.#dispatch({ type: 'close', code: 1006 });
  }

  /** The server closes. */
  drop(code = 1001): void {
    this.readyState = 3;
    this.#dispatch({ type: 'close', code });
  }

  #dispatch(event: Record<string, unknown>): void {
    for (const listener of [...(this.#listeners.get(event.type as string) ?? [])]) listener(event as unknown as Event);
  }
}

/** Every socket the code under test made, newest last. */
export class FakeSocketFactory {
  readonly sockets: FakeWebSocket[] = [];
  readonly create = (url: string): FakeWebSocket => {
    const socket = new FakeWebSocket(url);
    this.sockets.push(socket);
    return socket;
  };

  get last(): FakeWebSocket {
    const socket = this.sockets[this.sockets.length - 1];
    if (!socket) throw new Error('no socket made');
    return socket;
  }
}

/** Key calls that the test answers one by one; `auto` answers each at once with "k1", "k2", ... */
export class KeyCalls {
  readonly pending: Array<(answer: ApiResult<string>) => void> = [];
  calls = 0;
  auto = true;

  readonly request = (): Promise<ApiResult<string>> => {
    this.calls += 1;
    const n = this.calls;
    if (this.auto) return Promise.resolve({ success: true, code: 200, data: `k${n}`, message: '' });
    return new Promise((resolve) => this.pending.push(resolve));
  };

  answer(result: ApiResult<string>): void {
    const next = this.pending.shift();
    if (!next) throw new Error('no key call pending');
    next(result);
  }
}

/** Lets promise callbacks run without moving fake time. */
export async function flush(): Promise<void> {
  for (let i = 0; i < 10; i++) await Promise.resolve();
}
