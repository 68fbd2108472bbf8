import type { ApiResult } from '../../session/api/apiRequest';
import type { Balance } from '../../stream/parse/tradeFrames';
import { SnapshotStore, type SnapshotListener } from '../shared/snapshotStore';
import type { TradeStream } from '../shared/stream';

export type { Balance } from '../../stream/parse/tradeFrames';

export type BalanceListener = SnapshotListener<Balance>;

export interface BalanceStoreDeps {
  stream: TradeStream;
  getBalance: () => Promise<ApiResult<Balance>>;
  key: () => string;
}

/** The account's cash and limit figures: a REST snapshot, then every "balance" frame replaces it. */
export class BalanceStore extends SnapshotStore<Balance> {
  readonly #getBalance: () => Promise<ApiResult<Balance>>;

  constructor(deps: BalanceStoreDeps) {
    super(deps.stream, 'balance', deps.key, false);
    this.#getBalance = deps.getBalance;
  }

  protected listenFrames(stream: TradeStream, apply: (data: Balance) => void): () => void {
    return stream.onPortfolioBalance(apply);
  }

  protected load(): Promise<ApiResult<Balance>> {
    return this.#getBalance();
  }

  protected adopt(answer: ApiResult<Balance>): Balance | undefined {
    return answer.success && answer.data ? answer.data : undefined;
  }
}
