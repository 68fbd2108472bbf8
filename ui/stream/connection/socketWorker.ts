/// <reference lib="webworker" />
import { FrameBatch } from './frameBatch';
import type { FromWorker, ToWorker } from './workerProtocol';

/**
 * Owns the market connections' sockets off the page's main thread: under a flood every message is a task of
 * its own wherever the socket lives, and here those tasks cost the screen's frames nothing. The page gets the
 * messages a batch of about a frame at a time, in arrival order, each batch before any state change after it.
 */
const scope = self as unknown as DedicatedWorkerGlobalScope;
const sockets = new Map<number, { socket: WebSocket; batch: FrameBatch }>();

const post = (message: FromWorker) => scope.postMessage(message);

function open(id: number, url: string): void {
  let socket: WebSocket;
  try {
    socket = new WebSocket(url);
  } catch {
    post({ id, type: 'error', readyState: 3 });
    post({ id, type: 'close', readyState: 3, code: 1006 });
    return;
  }
  const out: string[] = [];
  const batch = new FrameBatch((data) => out.push(data), {
    // A worker's timers run in a hidden page too.
    schedule: (run, ms) => {
      const timer = setTimeout(run, ms);
      return () => clearTimeout(timer);
    },
    drained: () => {
      const frames = out.splice(0);
      if (frames.length) post({ id, type: 'frames', frames, readyState: socket.readyState });
    },
  });
  sockets.set(id, { socket, batch });
  const tell = (type: 'open' | 'error' | 'close', code = 0) => {
    // What came before the change reaches the page before it.
    batch.drain();
    post({ id, type, readyState: socket.readyState, code });
    if (type === 'close') sockets.delete(id);
  };
  socket.addEventListener('open', () => tell('open'));
  socket.addEventListener('error', () => tell('error'));
  socket.addEventListener('close', (e) => tell('close', e.code));
  socket.addEventListener('message', (e) => {
    if (typeof e.data === 'string') batch.push(e.data);
  });
}

scope.onmessage = (event: MessageEvent<ToWorker>) => {
  const message = event.data;
  if (message.op === 'open') {
    open(message.id, message.url);
    return;
  }
  const entry = sockets.get(message.id);
  if (!entry) return;
  if (message.op === 'send') {
    try {
      entry.socket.send(message.data);
    } catch {
      // The page checks the state before it sends; a socket closing meanwhile drops the text, as a page's would.
    }
  } else {
    entry.batch.clear();
    entry.socket.close();
  }
};

post({ id: 0, type: 'ready', readyState: 0 });
