import { writable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';
import type { Holder } from '../../shell/format/holder';
import { splitFrame, type RawFrame } from '../parse/frame';
import { batchSchedule, FrameBatch, type FrameBatchOptions } from './frameBatch';
import {
  browserWebSocket,
  OPEN_TIMEOUT_MS,
  WebSocketConnection,
  type SocketState,
  type WebSocketFactory,
} from './WebSocketConnection';

export const FIRST_ATTEMPT_DELAY_MS = 1;
export const RETRY_AFTER_FAILURE_MS = 5000;
export const RETRY_AFTER_CLOSE_MS = 3000;
export const PING_INTERVAL_MS = 20000;
export const PONG_WAIT_MS = 10000;

export interface StreamSocketOptions {
  /** Makes the browser socket; tests hand in a fake one. */
  webSocket?: WebSocketFactory;
  /**
   * Handles the messages in batches of about a frame (`FrameBatch`) instead of one by one as they arrive: for
   * a stream that floods, so that its messages cost the screen's frames once per batch. Order is kept, and
   * what came before a close is handled before the close is told.
   */
  batch?: boolean | Partial<FrameBatchOptions>;
}

/** Fetches the one-time key of one attempt. */
export type KeyRequest = () => Promise<ApiResult<string>>;

type Timer = ReturnType<typeof setTimeout>;

/**
 * One self-healing stream connection: every attempt opens with a fresh one-time key, a failed attempt (key
 * call or open) is retried after 5 s and an unexpected close after 3 s, and "ping" every 20 s expects a
 * "pong" within 10 s, else the owner's stale callback runs. Frames other than the keep-alive go to the subclass by type.
 */
export abstract class StreamSocket {
  readonly endpoint: string;
  readonly state: Holder<SocketState>;
  readonly #stateStore = writable<SocketState>('closed');
  #stateValue: SocketState = 'closed';
  readonly #requestKey: KeyRequest;
  readonly #webSocket: WebSocketFactory;
  readonly #batch: FrameBatch | null;

  #key: string | null = null;
  #connection: WebSocketConnection | null = null;
  /** Whether a connect timer exists: from `connect` until its disposer ran. */
  #connectArmed = false;
  #connectTimer: Timer | undefined;
  #pingInterval: ReturnType<typeof setInterval> | undefined;
  #staleTimer: Timer | undefined;
  #manualClose = false;
  #onStale: (() => void) | undefined;
  /** Changes at every `connect` and disposer; an attempt of an older epoch is abandoned. */
  #epoch = 0;

  protected constructor(endpoint: string, requestKey: KeyRequest, options: StreamSocketOptions = {}) {
    this.endpoint = endpoint;
    this.#requestKey = requestKey;
    this.#webSocket = options.webSocket ?? browserWebSocket;
    const batch = options.batch;
    this.#batch = batch ? new FrameBatch((data) => this.#onData(data), { schedule: batchSchedule, ...(batch === true ? {} : batch) }) : null;
    const store = this.#stateStore;
    const self = this;
    this.state = {
      subscribe: store.subscribe,
      get value() {
        return self.#stateValue;
      },
    };
  }

  /** Tells the kind's state listeners. */
  protected abstract notifyState(state: SocketState, code: number): void;
  /** Handles one data frame of the kind. */
  protected abstract handleFrame(frame: RawFrame): void;

  get isOpen(): boolean {
    return this.#stateValue === 'open' && this.#connection !== null;
  }

  /**
   * Starts connecting (the first attempt in 1 ms) and keeps the connection up until the returned disposer
   * runs. While connected already, it does nothing and returns a disposer that does nothing.
   */
  connect(onStale?: () => void): () => void {
    if (this.#connectArmed) return () => {};
    this.#connectArmed = true;
    this.#manualClose = false;
    this.#onStale = onStale;
    const epoch = ++this.#epoch;
    this.#schedule(FIRST_ATTEMPT_DELAY_MS);
    return () => {
      // A disposer of an earlier connect must not end a later one.
      if (epoch === this.#epoch) this.#dispose();
    };
  }

  /** Sends on the open connection; nothing without one. Returns what a failing send threw. */
  sendToSocket(text: string): Error | undefined {
    const connection = this.#connection;
    if (!connection) return undefined;
    try {
      connection.send(text);
      return undefined;
    } catch (err) {
      return err instanceof Error ? err : new Error(String(err));
    }
  }

  /** Sends a command and logs a failing send. */
  protected sendCommand(text: string): void {
    const err = this.sendToSocket(text);
    if (err) console.error('failed to send', text, err);
  }

  #dispose(): void {
    this.#epoch += 1;
    this.#onStale = undefined;
    clearTimeout(this.#connectTimer);
    this.#connectTimer = undefined;
    this.#connectArmed = false;
    clearTimeout(this.#staleTimer);
    this.#staleTimer = undefined;
    clearInterval(this.#pingInterval);
    this.#pingInterval = undefined;
    this.#manualClose = true;
    this.#key = null;
    // The owner has left: what is still queued is not handed to it.
    this.#batch?.clear();
    const connection = this.#connection;
    this.#connection = null;
    this.#setState('closed', 0);
    connection?.close();
  }

  #schedule(delay: number): void {
    clearTimeout(this.#connectTimer);
    const epoch = this.#epoch;
    this.#connectTimer = setTimeout(() => void this.#attempt(epoch), delay);
  }

  #setState(state: SocketState, code: number, tell = true): void {
    this.#stateValue = state;
    this.#stateStore.set(state);
    if (tell) this.notifyState(state, code);
  }

  async #attempt(epoch: number): Promise<void> {
    if (epoch !== this.#epoch) return;
    this.#setState('connecting', 0);
    if (!this.#key) {
      let answer: ApiResult<string>;
      try {
        answer = await this.#requestKey();
      } catch (err) {
        answer = { success: false, code: 501, message: String(err) };
      }
      if (epoch !== this.#epoch) return;
      if (answer.message) {
        console.warn('failed to get key', answer.message);
        this.#setState('closed', 0);
        // Retried like a failed open: the owner's reconnect after a missed pong cleared the keep-alive
        // that would otherwise call it again, so without this the stream stays down for good.
        this.#schedule(RETRY_AFTER_FAILURE_MS);
        return;
      }
      this.#key = typeof answer.data === 'string' ? answer.data : '';
    }

    const url = `${this.endpoint}?key=${encodeURIComponent(this.#key)}`;
    const result = await WebSocketConnection.connect(url, this.#webSocket, OPEN_TIMEOUT_MS);
    if (epoch !== this.#epoch) {
      if (result.ok) result.connection.close();
      return;
    }
    if (!result.ok) {
      console.warn(result.error, this.endpoint);
      this.#key = null;
      this.#setState('closed', 0);
      this.#schedule(RETRY_AFTER_FAILURE_MS);
      return;
    }

    const connection = result.connection;
    this.#restartKeepAlive();
    this.#key = null;
    this.#setState('open', 0, false);
    this.#connection = connection;
    // Called at once with "open": the kind's listeners hear it before any frame of this connection.
    connection.onStateChange((state, code) => this.#onConnectionState(connection, state, code));
    // A socket that batches by itself (the stream worker's) needs no second queue.
    const batch = connection.batched ? null : this.#batch;
    connection.onData(
      batch
        ? (data) => {
            if (typeof data === 'string') batch.push(data);
          }
        : (data) => this.#onData(data),
    );
  }

  #onConnectionState(connection: WebSocketConnection, state: SocketState, code: number): void {
    if (connection !== this.#connection) return;
    // Messages that came before the change are handled before it is told.
    this.#batch?.drain();
    if (connection !== this.#connection) return;
    this.#setState(state, code);
    if (state !== 'closed') return;
    this.#connection = null;
    this.#key = null;
    if (!this.#manualClose) this.#schedule(RETRY_AFTER_CLOSE_MS);
  }

  #restartKeepAlive(): void {
    clearInterval(this.#pingInterval);
    clearTimeout(this.#staleTimer);
    this.#staleTimer = undefined;
    this.#pingInterval = setInterval(() => {
      clearTimeout(this.#staleTimer);
      this.#staleTimer = setTimeout(() => this.#stale(), PONG_WAIT_MS);
      this.sendCommand('ping');
    }, PING_INTERVAL_MS);
  }

  #stale(): void {
    this.#staleTimer = undefined;
    console.warn('no pong from', this.endpoint);
    this.#onStale?.();
  }

  #onData(data: unknown): void {
    if (typeof data !== 'string') return;
    if (data.startsWith('ping')) {
      this.sendCommand('pong');
      return;
    }
    if (data.startsWith('pong')) {
      clearTimeout(this.#staleTimer);
      this.#staleTimer = undefined;
      return;
    }
    const frame = splitFrame(data);
    if (!frame) return;
    try {
      this.handleFrame(frame);
    } catch (err) {
      console.error('error parsing data', err);
    }
  }
}
