export type SocketState = 'connecting' | 'open' | 'closing' | 'closed';

/** Ready state as text: 0 "connecting", 1 "open", 2 "closing", anything else "closed". */
export function socketStateText(readyState: number): SocketState {
  switch (readyState) {
    case 0:
      return 'connecting';
    case 1:
      return 'open';
    case 2:
      return 'closing';
    default:
      return 'closed';
  }
}

/** The part of the browser's WebSocket that the connection uses. */
export interface WebSocketLike {
  readonly readyState: number;
  /** Its messages come a batch at a time already (one task each), in order. */
  readonly batched?: boolean;
  send(data: string): void;
  close(code?: number, reason?: string): void;
  addEventListener(type: string, listener: (event: Event) => void): void;
  removeEventListener(type: string, listener: (event: Event) => void): void;
}

export type WebSocketFactory = (url: string) => WebSocketLike;

export const browserWebSocket: WebSocketFactory = (url) => new WebSocket(url) as unknown as WebSocketLike;

export type ConnectionStateListener = (state: SocketState, code: number) => void;
export type ConnectResult = { ok: true; connection: WebSocketConnection } | { ok: false; error: string };

export const FAILED_TO_CONNECT = 'failed to connect';
export const OPEN_TIMEOUT_MS = 10000;

const EVENTS = ['error', 'open', 'message', 'close'] as const;

/** One browser WebSocket with at most one state, one error and one data listener. */
export class WebSocketConnection {
  readonly #socket: WebSocketLike;
  #lastReadyState: number;
  #stateListener: ConnectionStateListener | null = null;
  #errorListener: ((event: Event) => void) | null = null;
  #dataListener: ((data: unknown) => void) | null = null;
  readonly #handler = (event: Event) => this.#onEvent(event);

  private constructor(socket: WebSocketLike) {
    this.#socket = socket;
    this.#lastReadyState = socket.readyState;
    for (const type of EVENTS) socket.addEventListener(type, this.#handler);
  }

  /**
   * Opens a socket and waits until it is open. An error or close before that, or no open within the
   * time-out, closes it and gives "failed to connect".
   */
  static connect(url: string, factory: WebSocketFactory = browserWebSocket, timeoutMs = OPEN_TIMEOUT_MS): Promise<ConnectResult> {
    let socket: WebSocketLike;
    try {
      socket = factory(url);
    } catch {
      return Promise.resolve({ ok: false, error: FAILED_TO_CONNECT });
    }
    const connection = new WebSocketConnection(socket);
    return new Promise<ConnectResult>((resolve) => {
      let settled = false;
      const finish = (result: ConnectResult) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        for (const type of ['open', 'error', 'close']) socket.removeEventListener(type, onSettle);
        if (!result.ok) connection.close();
        resolve(result);
      };
      const onSettle = (event: Event) =>
        finish(event.type === 'open' ? { ok: true, connection } : { ok: false, error: FAILED_TO_CONNECT });
      const timer = setTimeout(() => finish({ ok: false, error: FAILED_TO_CONNECT }), timeoutMs);
      for (const type of ['open', 'error', 'close']) socket.addEventListener(type, onSettle);
      if (socket.readyState === 1) finish({ ok: true, connection });
    });
  }

  /** Whether the socket hands its messages over in batches by itself. */
  get batched(): boolean {
    return this.#socket.batched === true;
  }

  get state(): SocketState {
    return socketStateText(this.#socket.readyState);
  }

  /** Installs the state listener and calls it at once with the current state. */
  onStateChange(listener: ConnectionStateListener): void {
    this.#stateListener = listener;
    listener(this.state, 0);
  }

  onError(listener: (event: Event) => void): void {
    this.#errorListener = listener;
  }

  onData(listener: (data: unknown) => void): void {
    this.#dataListener = listener;
  }

  /** Throws what the socket's send throws. */
  send(text: string): void {
    this.#socket.send(text);
  }

  /** Drops the listeners, stops listening and closes the socket. */
  close(): void {
    this.#stateListener = null;
    this.#errorListener = null;
    this.#dataListener = null;
    for (const type of EVENTS) this.#socket.removeEventListener(type, this.#handler);
    try {
      this.#socket.close();
    } catch {
      // Closing a socket that cannot be closed leaves nothing to do.
    }
    this.#lastReadyState = this.#socket.readyState;
  }

  #onEvent(event: Event): void {
    const ready = this.#socket.readyState;
    if (ready !== this.#lastReadyState) {
      this.#lastReadyState = ready;
      const code = event.type === 'close' ? Number((event as CloseEvent).code) || 0 : 0;
      this.#stateListener?.(socketStateText(ready), code);
    }
    if (event.type === 'message') this.#dataListener?.((event as MessageEvent).data);
    else if (event.type === 'error') this.#errorListener?.(event);
  }
}
