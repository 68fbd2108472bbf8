import { browserWebSocket, type WebSocketFactory, type WebSocketLike } from './WebSocketConnection';
import type { FromWorker, ToWorker } from './workerProtocol';

type Listener = (event: Event) => void;

/** The part of a dedicated worker the page uses; tests hand in a fake one. */
export interface WorkerLike {
  postMessage(message: ToWorker): void;
  addEventListener(type: 'message' | 'error', listener: (event: MessageEvent<FromWorker> | Event) => void): void;
}

/**
 * A socket the stream worker holds, as the page's WebSocket: the worker's batches arrive as one task and are
 * handed to the listeners one message at a time, in order. Until the worker says it listens, commands wait; a
 * worker that cannot start (no workers, a script that does not load) leaves the socket to the page itself.
 */
class WorkerWebSocket implements WebSocketLike {
  #readyState = 0;
  #native: WebSocketLike | null = null;
  readonly #listeners = new Map<string, Set<Listener>>();

  constructor(
    readonly url: string,
    readonly id: number,
    private readonly hub: StreamWorkerHub,
    private readonly nativeSocket: WebSocketFactory,
  ) {}

  /** The worker's batches come whole; a socket the page took over is batched by the page again. */
  get batched(): boolean {
    return this.#native === null;
  }

  get readyState(): number {
    return this.#native ? this.#native.readyState : this.#readyState;
  }

  send(data: string): void {
    if (this.#native) return this.#native.send(data);
    if (this.#readyState === 0) throw new Error('socket not open');
    if (this.#readyState === 1) this.hub.post({ op: 'send', id: this.id, data });
  }

  close(): void {
    if (this.#native) return this.#native.close();
    if (this.#readyState >= 2) return;
    this.#readyState = 2;
    this.hub.post({ op: 'close', id: this.id });
  }

  addEventListener(type: string, listener: Listener): void {
    let set = this.#listeners.get(type);
    if (!set) this.#listeners.set(type, (set = new Set()));
    set.add(listener);
  }

  removeEventListener(type: string, listener: Listener): void {
    this.#listeners.get(type)?.delete(listener);
  }

  /** The worker is gone before this socket opened: the page opens it itself, with the same listeners. */
  fallBack(): void {
    if (this.#readyState !== 0 || this.#native) {
      if (this.#readyState < 3) this.#receive({ id: this.id, type: 'close', readyState: 3, code: 1006 });
      return;
    }
    const native = this.nativeSocket(this.url);
    this.#native = native;
    for (const type of ['open', 'error', 'close', 'message']) native.addEventListener(type, (event) => this.#dispatch(event));
  }

  receive(message: FromWorker): void {
    this.#receive(message);
  }

  #receive(message: FromWorker): void {
    if (this.#native) return;
    // A close asked for by the page keeps its "closing" until the worker's close comes.
    if (!(this.#readyState === 2 && message.readyState < 2)) this.#readyState = message.readyState;
    if (message.type === 'frames') {
      for (const data of message.frames) this.#dispatch({ type: 'message', data } as unknown as Event);
      return;
    }
    if (message.type === 'ready') return;
    if (message.type === 'close') this.hub.forget(this.id);
    this.#dispatch({ type: message.type, code: message.code ?? 0 } as unknown as Event);
  }

  #dispatch(event: Event): void {
    const set = this.#listeners.get(event.type);
    if (!set) return;
    for (const listener of [...set]) listener(event);
  }
}

/** The page's one stream worker and the sockets it holds. */
export class StreamWorkerHub {
  readonly #sockets = new Map<number, WorkerWebSocket>();
  readonly #waiting: ToWorker[] = [];
  #worker: WorkerLike | null = null;
  #ready = false;
  #broken = false;
  #next = 1;

  constructor(
    private readonly start: () => WorkerLike,
    private readonly nativeSocket: WebSocketFactory = browserWebSocket,
  ) {}

  /** A worker-held socket, or the page's own once workers cannot be used. */
  readonly create: WebSocketFactory = (url) => {
    if (!this.#broken && !this.#worker) this.#startWorker();
    if (this.#broken) return this.nativeSocket(url);
    const socket = new WorkerWebSocket(url, this.#next++, this, this.nativeSocket);
    this.#sockets.set(socket.id, socket);
    this.post({ op: 'open', id: socket.id, url });
    return socket;
  };

  post(message: ToWorker): void {
    if (!this.#ready) this.#waiting.push(message);
    else this.#worker?.postMessage(message);
  }

  forget(id: number): void {
    this.#sockets.delete(id);
  }

  #startWorker(): void {
    let worker: WorkerLike;
    try {
      worker = this.start();
    } catch {
      this.#broken = true;
      return;
    }
    this.#worker = worker;
    worker.addEventListener('message', (event) => {
      const message = (event as MessageEvent<FromWorker>).data;
      if (message.type === 'ready' && message.id === 0) {
        this.#ready = true;
        for (const waiting of this.#waiting.splice(0)) worker.postMessage(waiting);
        return;
      }
      this.#sockets.get(message.id)?.receive(message);
    });
    worker.addEventListener('error', () => this.#breakDown());
  }

  #breakDown(): void {
    if (this.#broken) return;
    this.#broken = true;
    this.#worker = null;
    this.#ready = false;
    this.#waiting.length = 0;
    const sockets = [...this.#sockets.values()];
    this.#sockets.clear();
    for (const socket of sockets) socket.fallBack();
  }
}

/** The market streams' worker; without workers (or one that does not start) the page's own sockets. */
export function streamWorkerSocket(): WebSocketFactory {
  if (typeof Worker !== 'function') return browserWebSocket;
  const hub = new StreamWorkerHub(
    () => new Worker(new URL('./socketWorker.ts', import.meta.url), { type: 'module', name: 'market-stream' }) as unknown as WorkerLike,
  );
  return hub.create;
}
