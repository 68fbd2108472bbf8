/** From the page to the stream worker. */
export type ToWorker = { op: 'open'; id: number; url: string } | { op: 'send'; id: number; data: string } | { op: 'close'; id: number };

/** From the stream worker to the page; id 0 "ready" says the worker listens. */
export type FromWorker =
  | { id: number; type: 'ready' | 'open' | 'error'; readyState: number; code?: number }
  | { id: number; type: 'close'; readyState: number; code: number }
  | { id: number; type: 'frames'; frames: string[]; readyState: number };
