import { browserWebSocket, type WebSocketFactory, type WebSocketLike } from './WebSocketConnection';
import type { FromWorker, ToWorker } from './workerProtocol';

type Listener = (event: Event) => void;

/** The part of a dedicated worker the page uses; tests hand in a fake one. */
export interface WorkerLike {
  postMessage(message: ToWorker): void;
  addEventListener(type: 'message' | 'error', listener: (event: MessageEvent<FromWorker> | Event) => void): void;
}

interface HeldSocket extends WebSocketLike {
  receive(message: FromWorker): void;
  /** The worker is gone: a socket not yet open is opened by the page itself, an open one closes. */
  fallBack(): void;
}

/**
 * Sockets that the stream worker holds, each shown to the page as its WebSocket: a worker's batch arrives as one
 * task and is handed to the listeners one message at a time, in order. Commands wait until the worker says it
 * listens. A worker that cannot start (no workers, a script that does not load) leaves the sockets to the page.
 */
export function streamWorkerHub(start: () => WorkerLike, nativeSocket: WebSocketFactory = browserWebSocket): WebSocketFactory {
  const sockets = new Map<number, HeldSocket>();
  const waiting: ToWorker[] = [];
  let worker: WorkerLike | null = null;
  let ready = false;
  let broken = false;
  let next = 1;

  const post = (message: ToWorker) => (ready ? worker?.postMessage(message) : waiting.push(message));

  const breakDown = () => {
    if (broken) return;
    broken = true;
    worker = null;
    waiting.length = 0;
    const held = [...sockets.values()];
    sockets.clear();
    for (const socket of held) socket.fallBack();
  };

  const startWorker = () => {
    try {
      worker = start();
    } catch {
      broken = true;
      return;
    }
    const mine = worker;
    mine.addEventListener('message', (event) => {
      const message = (event as MessageEvent<FromWorker>).data;
      if (message.id !== 0) return sockets.get(message.id)?.receive(message);
      ready = true;
      for (const queued of waiting.splice(0)) mine.postMessage(queued);
    });
    mine.addEventListener('error', breakDown);
  };

  const held = (url: string, id: number): HeldSocket => {
    let readyState = 0;
    let native: WebSocketLike | null = null;
    const listeners = new Map<string, Set<Listener>>();
    const dispatch = (event: Event) => {
      for (const listener of [...(listeners.get(event.type) ?? [])]) listener(event);
    };
    return {
      // The worker's batches come whole; a socket the page took over is batched by the page again.
      get batched() {
        return native === null;
      },
      get readyState() {
        return native ? native.readyState : readyState;
      },
      send(data) {
        if (native) return native.send(data);
        if (readyState === 0) throw new Error('socket not open');
        if (readyState === 1) post({ op: 'send', id, data });
      },
      close() {
        if (native) return native.close();
        if (readyState >= 2) return;
        readyState = 2;
        post({ op: 'close', id });
      },
      addEventListener(type, listener) {
        if (!listeners.has(type)) listeners.set(type, new Set());
        listeners.get(type)!.add(listener);
      },
      removeEventListener(type, listener) {
        listeners.get(type)?.delete(listener);
      },
      receive(message) {
        if (native) return;
        // A close the page asked for stays "closing" until the worker's close comes.
        if (readyState !== 2 || message.readyState >= 2) readyState = message.readyState;
        if (message.type === 'frames') {
          for (const data of message.frames) dispatch({ type: 'message', data } as unknown as Event);
          return;
        }
        if (message.type === 'close') sockets.delete(id);
        dispatch({ type: message.type, code: message.code ?? 0 } as unknown as Event);
      },
      fallBack() {
        if (readyState > 0) {
          if (readyState < 3) this.receive({ id, type: 'close', readyState: 3, code: 1006 });
          return;
        }
        native = nativeSocket(url);
        for (const type of ['open', 'error', 'close', 'message']) native.addEventListener(type, dispatch);
      },
    };
  };

  return (url) => {
    if (!broken && !worker) startWorker();
    if (broken) return nativeSocket(url);
    const id = next++;
    const socket = held(url, id);
    sockets.set(id, socket);
    post({ op: 'open', id, url });
    return socket;
  };
}

/** The market streams' worker; without workers (or one that does not start) the page's own sockets. */
export function streamWorkerSocket(): WebSocketFactory {
  if (typeof Worker !== 'function') return browserWebSocket;
  return streamWorkerHub(
    () => new Worker(new URL('./socketWorker.ts', import.meta.url), { type: 'module', name: 'market-stream' }) as unknown as WorkerLike,
  );
}
