import type { ApiResult } from '../../session/api/apiRequest';
import type { Balance } from '../../stream/parse/tradeFrames';
import { RefCounted } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import { FrameSubscription, type TradeStream } from '../shared/stream';

export type { Balance } from '../../stream/parse/tradeFrames';

export type BalanceListener = (data: Balance | undefined, loading: boolean, error: string) => void;

export interface BalanceStoreDeps {
  stream: TradeStream;
  getBalance: () => Promise<ApiResult<Balance>>;
  key: () => string;
}

/** The account's cash and limit figures: a REST snapshot, then every "balance" frame replaces it. */
export class BalanceStore {
  data: Balance | undefined = undefined;
  loading = false;
  error = '';

  readonly #deps: BalanceStoreDeps;
  readonly #frames: FrameSubscription;
  readonly #listeners: RefCounted<BalanceListener>;
  /** Only the latest snapshot's answer is adopted; an older one arriving late would undo a newer. */
  #generation = 0;

  constructor(deps: BalanceStoreDeps) {
    this.#deps = deps;
    this.#frames = new FrameSubscription(deps.stream, 'balance', (s) =>
      s.onPortfolioBalance((balance) => {
        this.data = balance;
        this.#tell();
      }),
    );
    this.#listeners = new RefCounted<BalanceListener>({
      start: () => void this.fetchFirst(),
      join: (l) => l(this.data, this.loading, this.error),
      stop: () => this.#frames.stop(),
    });
    deps.stream.onStateChange((state) => {
      if (state === 'open' && this.#listeners.count > 0) void this.fetchFirst();
    });
  }

  subscribe(listener: BalanceListener): () => void {
    return this.#listeners.subscribe(listener);
  }

  get subscriberCount(): number {
    return this.#listeners.count;
  }

  async fetchFirst(): Promise<void> {
    if (!this.#deps.stream.isOpen) return;
    const generation = ++this.#generation;
    this.data = undefined;
    this.loading = true;
    this.error = '';
    this.#tell();
    const answer = await this.#deps.getBalance();
    if (generation !== this.#generation) return;
    this.data = answer.success && answer.data ? answer.data : undefined;
    this.loading = false;
    this.error = answer.message ?? '';
    this.#tell();
    if (answer.success && this.#deps.stream.isOpen && this.#listeners.count > 0) this.#frames.start(this.#deps.key());
  }

  #tell(): void {
    tellEach(this.#listeners.subscribers(), (l) => l(this.data, this.loading, this.error));
  }
}
