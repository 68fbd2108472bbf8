import type { ApiResult } from '../../session/api/apiRequest';
import type { PortfolioStockEntry } from '../../stream/parse/tradeFrames';
import { SnapshotStore, type SnapshotListener } from '../shared/snapshotStore';
import type { TradeStream } from '../shared/stream';
import type { Company } from '../../stream/live/types';
import type { Position } from './types';

export type PositionListener = SnapshotListener<Position[]>;

export interface PositionStoreDeps {
  stream: TradeStream;
  getStocks: () => Promise<ApiResult<Position[]>>;
  key: () => string;
}

/** The account's stock positions: a REST snapshot, then every "stock" frame replaces the whole list. */
export class PositionStore extends SnapshotStore<Position[]> {
  readonly #getStocks: () => Promise<ApiResult<Position[]>>;
  /** Companies of the codes that REST rows gave; frames carry none. Only grows. */
  readonly #companies = new Map<string, Company>();

  constructor(deps: PositionStoreDeps) {
    super(deps.stream, 'stock', deps.key, true);
    this.#getStocks = deps.getStocks;
  }

  /** The company recorded for a code by a REST snapshot. */
  companyOf(code: string): Company | undefined {
    return this.#companies.get(code);
  }

  protected listenFrames(stream: TradeStream, apply: (data: Position[]) => void): () => void {
    return stream.onPortfolioStock((entries) => apply(entries.map((e) => this.#withCompany(e))));
  }

  protected load(): Promise<ApiResult<Position[]>> {
    return this.#getStocks();
  }

  protected adopt(answer: ApiResult<Position[]>): Position[] | undefined {
    // Rows without a code are not positions; one such row must not cost the whole list.
    const rows = answer.success && Array.isArray(answer.data) ? answer.data.filter(isPositionRow) : undefined;
    for (const row of rows ?? []) if (row.company) this.#companies.set(row.code, row.company);
    return rows;
  }

  #withCompany(entry: PortfolioStockEntry): Position {
    const company = this.#companies.get(entry.code);
    return company ? { ...entry, company } : { ...entry };
  }
}

function isPositionRow(row: unknown): row is Position {
  return typeof row === 'object' && row !== null && typeof (row as Position).code === 'string';
}
