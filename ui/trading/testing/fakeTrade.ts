import { vi } from 'vitest';
import { writable, type Writable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';
import { TradeSocket } from '../../stream/connection/TradeSocket';
import { FakeSocketFactory, flush, KeyCalls } from '../../stream/testing/fakeWebSocket';

export { flush } from '../../stream/testing/fakeWebSocket';

/**
 * A real trade connection over a scripted WebSocket: the test opens it, sends it server frames as text and
 * reads the commands the client wrote. Needs fake timers.
 */
export class FakeTrade {
  readonly factory = new FakeSocketFactory();
  readonly keys = new KeyCalls();
  readonly socket = new TradeSocket('ws://127.0.0.1:4000/trade', this.keys.request, { webSocket: this.factory.create });
  #dispose: (() => void) | null = null;

  /** Connects and opens the connection. */
  async open(): Promise<void> {
    this.#dispose ??= this.socket.connect();
    await vi.advanceTimersByTimeAsync(1);
    this.factory.last.open();
    await flush();
  }

  /** The server closes; the client tries again after 3 s and the test opens the new socket. */
  async reconnect(): Promise<void> {
    this.factory.last.drop();
    await vi.advanceTimersByTimeAsync(3000);
    this.factory.last.open();
    await flush();
  }

  close(): void {
    this.#dispose?.();
    this.#dispose = null;
  }

  /** A server frame "type$payload". */
  frame(type: string, payload: string): void {
    this.factory.last.receive(`${type}$${payload}`);
  }

  /** Commands written on every socket so far, keep-alive left out. */
  get sent(): string[] {
    return this.factory.sockets.flatMap((s) => s.sent).filter((t) => t !== 'ping' && t !== 'pong');
  }
}

/** A REST call that the test answers when it likes. */
export class PendingCalls<T> {
  readonly pending: Array<(answer: ApiResult<T>) => void> = [];
  calls = 0;

  readonly call = (): Promise<ApiResult<T>> => {
    this.calls += 1;
    return new Promise((resolve) => this.pending.push(resolve));
  };

  async answer(data: T | undefined, ok = true, message = ''): Promise<void> {
    const next = this.pending.shift();
    if (!next) throw new Error('no call pending');
    next(ok ? { success: true, code: 200, data, message } : { success: false, code: 500, message });
    await flush();
  }
}

/** A trading token the test sets. */
export function tokenStore(initial = 'trade-token'): Writable<string> {
  return writable(initial);
}

/** An "order" payload from named fields; positions the reader expects, unnamed ones empty. */
export function orderPayload(f: {
  action: string;
  status?: string;
  id?: number;
  jatsId?: string;
  price?: number;
  qty?: number | string;
  createdAt?: number;
  message?: string;
  expiry?: string;
  orderType?: string;
  done?: number | string;
  code?: string;
  type?: string;
  board?: string;
  gtc?: boolean;
  reqId?: string;
  ammendedId?: number;
  /** Field count to cut or pad to. */
  fields?: number;
}): string {
  const parts = [
    f.action,
    f.status ?? '',
    String(f.id ?? 0),
    f.jatsId ?? '',
    String(f.price ?? 0),
    String(f.qty ?? ''),
    String(f.createdAt ?? ''),
    f.message ?? '',
    f.expiry ?? '',
    f.orderType ?? '',
    String(f.done ?? ''),
    f.code ?? '',
    f.type ?? '',
    f.board ?? '',
    f.gtc ? 'true' : 'false',
    f.reqId ?? '',
  ];
  if (f.ammendedId !== undefined) parts.push(String(f.ammendedId));
  const n = f.fields ?? parts.length;
  while (parts.length < n) parts.push('');
  return parts.slice(0, n).join('|');
}
