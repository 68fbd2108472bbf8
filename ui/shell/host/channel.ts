import { hostBridge, NO_HOST_ERROR, type HostBridge } from './bridge';

type ChannelFrame<T> = { index: number; message?: T; end?: boolean };

/**
 * A stream of messages from one host command. The host may deliver frames out of order; they are handed on
 * strictly by their index, and a frame marked `end` closes the channel once everything before it arrived.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;
  onend: (() => void) | undefined;
  #next = 0;
  #ended = false;
  #held = new Map<number, ChannelFrame<T>>();
  #bridge: Pick<HostBridge, 'transformCallback' | 'unregisterCallback'>;

  constructor(onmessage: (message: T) => void = () => {}, bridge = hostBridge()) {
    if (!bridge) throw new Error(NO_HOST_ERROR);
    this.#bridge = bridge;
    this.onmessage = onmessage;
    this.id = bridge.transformCallback((frame: ChannelFrame<T>) => this.#receive(frame));
  }

  get ended(): boolean {
    return this.#ended;
  }

  #receive(frame: ChannelFrame<T>): void {
    if (this.#ended || !frame || typeof frame.index !== 'number' || frame.index < this.#next) return;
    this.#held.set(frame.index, frame);
    for (let f = this.#held.get(this.#next); f; f = this.#held.get(this.#next)) {
      this.#held.delete(this.#next);
      this.#next += 1;
      if (f.end) {
        this.close();
        this.onend?.();
        return;
      }
      this.onmessage(f.message as T);
    }
  }

  /** Stops delivery and releases the host callback. */
  close(): void {
    if (this.#ended) return;
    this.#ended = true;
    this.#held.clear();
    this.#bridge.unregisterCallback(this.id);
  }

  /** How a channel travels inside command arguments. */
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}
