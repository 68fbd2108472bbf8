import type { ApiResult } from '../../session/api/apiRequest';
import { KeyedPoller } from '../../shell/store/poller';
import { RefCountedMap } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import type { Mover } from './types';

export const MOVER_COUNT = 20;
export const MOVER_REFRESH_MS = 10000;

/** A report: each part is present only when the report carries it. */
export type MoverCallback = (loading: boolean | undefined, message: string | undefined, data: Mover[] | undefined) => void;

export interface MoverSource {
  getMovers(type: string, count?: number): Promise<ApiResult<Mover[]>>;
}

interface Entry {
  data: Mover[] | undefined;
  loading: boolean;
  message: string;
}

/** The movers lists, polled per type every 10 s while anyone shows the type. */
export class MoverStore {
  readonly #types: RefCountedMap<string, Entry, MoverCallback>;
  readonly #poller: KeyedPoller<string, ApiResult<Mover[]>>;

  constructor(source: MoverSource) {
    this.#types = new RefCountedMap<string, Entry, MoverCallback>({
      create: () => ({ data: undefined, loading: false, message: '' }),
      start: (type) => this.#poller.start(type),
      join: (type, entry) => this.#tell(type, entry.loading, entry.message, entry.data),
      stop: (type) => this.#poller.stop(type),
    });
    this.#poller = new KeyedPoller<string, ApiResult<Mover[]>>({
      begin: (type) => {
        const entry = this.#types.entry(type);
        if (!entry) return;
        entry.loading = true;
        this.#tell(type, true, undefined, undefined);
      },
      run: async (type) => {
        try {
          return await source.getMovers(type, MOVER_COUNT);
        } catch {
          return { success: false, code: 501, message: 'REQUEST_FAILED' };
        }
      },
      answer: (type, answer) => {
        const entry = this.#types.entry(type);
        if (!entry) return;
        entry.loading = false;
        if (answer.success) entry.data = Array.isArray(answer.data) ? answer.data : [];
        else entry.message = answer.message ?? '';
        this.#tell(type, false, entry.message, entry.data);
      },
      // A fetch that ends after the last subscriber left does not re-arm.
      nextDelay: (type) => (this.#types.has(type) ? MOVER_REFRESH_MS : -1),
    });
  }

  subscribe(type: string, callback: MoverCallback): () => void {
    return this.#types.subscribe(type, callback);
  }

  /** Whether the type is being polled (for tests and diagnostics). */
  polling(type: string): boolean {
    return this.#poller.active(type);
  }

  #tell(type: string, loading: boolean | undefined, message: string | undefined, data: Mover[] | undefined): void {
    tellEach(this.#types.subscribers(type), (cb) => cb(loading, message, data));
  }
}
