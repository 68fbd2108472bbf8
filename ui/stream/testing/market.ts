import { vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { MarketSocket } from '../connection/MarketSocket';
import { FakeSocketFactory, flush, KeyCalls, type FakeWebSocket } from './fakeWebSocket';

/** A promise that the test settles. */
export function deferred<T>(): { promise: Promise<T>; resolve: (value: T) => void } {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

export const ok = <T>(data: T): ApiResult<T> => ({ success: true, code: 200, data, message: '' });
export const failed = (message = 'REQUEST_FAILED', code = 500): ApiResult<never> => ({ success: false, code, message });

/** A real market connection over fake sockets, driven by fake timers. */
export class MarketHarness {
  readonly factory = new FakeSocketFactory();
  readonly keys = new KeyCalls();
  readonly socket = new MarketSocket('ws://127.0.0.1:4000/market', this.keys.request, {
    webSocket: this.factory.create,
    reload: vi.fn(),
  });
  dispose: (() => void) | undefined;

  get ws(): FakeWebSocket {
    return this.factory.last;
  }

  /** Connects (first time) or waits for the retry, then opens the new socket. */
  async open(): Promise<void> {
    const before = this.factory.sockets.length;
    if (!this.dispose) this.dispose = this.socket.connect();
    for (let i = 0; i < 100 && this.factory.sockets.length === before; i++) await vi.advanceTimersByTimeAsync(100);
    this.ws.open();
    await flush();
  }

  async drop(): Promise<void> {
    this.ws.drop();
    await flush();
  }

  /** Commands sent on every socket so far, keep-alive left out. */
  commands(): string[] {
    return this.factory.sockets.flatMap((s) => s.sent).filter((t) => t !== 'ping' && t !== 'pong');
  }

  priceFrame(code: string, current: number, prev = 1000): void {
    this.ws.receive(`price$${code}|${current}|${prev}|${prev}|${current}|${prev}`);
  }
}
