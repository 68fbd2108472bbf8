import type { ApiResult } from '../../session/api/apiRequest';
import { RefCounted } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import { FrameSubscription, type FrameType, type TradeStream } from './stream';

export type SnapshotListener<T> = (data: T | undefined, loading: boolean, error: string) => void;

/**
 * An account figure that a REST snapshot fills and the trade stream's frames replace: the first listener
 * takes the snapshot, a successful snapshot subscribes the frames, every "open" of the stream takes a
 * fresh one, and the last listener to leave unsubscribes.
 */
export abstract class SnapshotStore<T, A = T> {
  data: T | undefined = undefined;
  loading: boolean;
  error = '';

  readonly #stream: TradeStream;
  readonly #key: () => string;
  readonly #frames: FrameSubscription;
  readonly #listeners: RefCounted<SnapshotListener<T>>;
  /** Only the latest snapshot's answer is adopted; an older one arriving late would undo a newer. */
  #generation = 0;

  protected constructor(stream: TradeStream, frameType: FrameType, key: () => string, initialLoading: boolean) {
    this.#stream = stream;
    this.#key = key;
    this.loading = initialLoading;
    this.#frames = new FrameSubscription(stream, frameType, (s) =>
      this.listenFrames(s, (data) => {
        this.data = data;
        this.#tell();
      }),
    );
    this.#listeners = new RefCounted<SnapshotListener<T>>({
      start: () => void this.fetchFirst(),
      join: (l) => l(this.data, this.loading, this.error),
      stop: () => this.#frames.stop(),
    });
    stream.onStateChange((state) => {
      if (state === 'open' && this.#listeners.count > 0) void this.fetchFirst();
    });
  }

  /** Hands every frame's record to `apply`; returns the unsubscriber. */
  protected abstract listenFrames(stream: TradeStream, apply: (data: T) => void): () => void;
  protected abstract load(): Promise<ApiResult<A>>;
  /** The record a snapshot answer gives, or nothing. */
  protected abstract adopt(answer: ApiResult<A>): T | undefined;

  subscribe(listener: SnapshotListener<T>): () => void {
    return this.#listeners.subscribe(listener);
  }

  get subscriberCount(): number {
    return this.#listeners.count;
  }

  async fetchFirst(): Promise<void> {
    if (!this.#stream.isOpen) return;
    const generation = ++this.#generation;
    this.data = undefined;
    this.loading = true;
    this.error = '';
    this.#tell();
    const answer = await this.load();
    if (generation !== this.#generation) return;
    this.data = this.adopt(answer);
    this.loading = false;
    this.error = answer.message ?? '';
    this.#tell();
    if (answer.success && this.#stream.isOpen && this.#listeners.count > 0) this.#frames.start(this.#key());
  }

  #tell(): void {
    tellEach(this.#listeners.subscribers(), (l) => l(this.data, this.loading, this.error));
  }
}
