import type { ApiResult } from '../../session/api/apiRequest';
import type { PortfolioStockEntry } from '../../stream/parse/tradeFrames';
import { RefCounted } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import { FrameSubscription, type TradeStream } from '../shared/stream';
import type { Company } from '../../stream/live/types';
import type { Position } from './types';

export type PositionListener = (data: Position[] | undefined, loading: boolean, error: string) => void;

export interface PositionStoreDeps {
  stream: TradeStream;
  getStocks: () => Promise<ApiResult<Position[]>>;
  key: () => string;
}

/** The account's stock positions: a REST snapshot, then every "stock" frame replaces the whole list. */
export class PositionStore {
  data: Position[] | undefined = undefined;
  loading = true;
  error = '';

  readonly #deps: PositionStoreDeps;
  readonly #frames: FrameSubscription;
  readonly #listeners: RefCounted<PositionListener>;
  /** Companies of the codes that REST rows gave; frames carry none. Only grows. */
  readonly #companies = new Map<string, Company>();
  #generation = 0;

  constructor(deps: PositionStoreDeps) {
    this.#deps = deps;
    this.#frames = new FrameSubscription(deps.stream, 'stock', (s) =>
      s.onPortfolioStock((entries) => {
        this.data = entries.map((e) => this.#withCompany(e));
        this.#tell();
      }),
    );
    this.#listeners = new RefCounted<PositionListener>({
      start: () => void this.fetchFirst(),
      join: (l) => l(this.data, this.loading, this.error),
      stop: () => this.#frames.stop(),
    });
    deps.stream.onStateChange((state) => {
      if (state === 'open' && this.#listeners.count > 0) void this.fetchFirst();
    });
  }

  subscribe(listener: PositionListener): () => void {
    return this.#listeners.subscribe(listener);
  }

  get subscriberCount(): number {
    return this.#listeners.count;
  }

  /** The company recorded for a code by a REST snapshot. */
  companyOf(code: string): Company | undefined {
    return this.#companies.get(code);
  }

  async fetchFirst(): Promise<void> {
    if (!this.#deps.stream.isOpen) return;
    const generation = ++this.#generation;
    this.data = undefined;
    this.loading = true;
    this.error = '';
    this.#tell();
    const answer = await this.#deps.getStocks();
    if (generation !== this.#generation) return;
    const rows = answer.success && Array.isArray(answer.data) ? answer.data : undefined;
    for (const row of rows ?? []) if (row.company) this.#companies.set(row.code, row.company);
    this.data = rows;
    this.loading = false;
    this.error = answer.message ?? '';
    this.#tell();
    if (answer.success && this.#deps.stream.isOpen && this.#listeners.count > 0) this.#frames.start(this.#deps.key());
  }

  #withCompany(entry: PortfolioStockEntry): Position {
    const company = this.#companies.get(entry.code);
    return company ? { ...entry, company } : { ...entry };
  }

  #tell(): void {
    tellEach(this.#listeners.subscribers(), (l) => l(this.data, this.loading, this.error));
  }
}
