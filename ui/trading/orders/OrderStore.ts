import type { ApiResult } from '../../session/api/apiRequest';
import type { OrderFrame } from '../../stream/parse/tradeFrames';
import { RefCounted } from '../../shell/store/refCounted';
import { tellEach } from '../../shell/store/settable';
import { FrameSubscription, type TradeStream } from '../shared/stream';
import { mergeOrderFrame, namedBy, unnamed, type SentOrder } from './merge';
import { storedStatus, type Order } from './types';

export type OrderListListener = (list: Order[] | undefined, loading: boolean, error: string) => void;
export type OrderNotifyListener = (frame: OrderFrame, order: Order, isNew: boolean, list: Order[]) => void;

export interface OrderStoreDeps {
  stream: TradeStream;
  getOrders: () => Promise<ApiResult<Order[]>>;
  /** The account's subscription key, read at every subscription. */
  key: () => string;
}

/** Requests remembered for rejections that come after their answer; a split order places up to 32. */
const SENT_KEPT = 64;

interface Listeners {
  list: OrderListListener;
  notify?: OrderNotifyListener;
}

/** Today's orders of the account: a REST snapshot followed by the "order" frames merged into it. */
export class OrderStore {
  data: Order[] | undefined = undefined;
  loading = false;
  error = '';

  readonly #deps: OrderStoreDeps;
  readonly #frames: FrameSubscription;
  readonly #listeners: RefCounted<Listeners>;
  /** What the latest requests placed, by order id, for rejections that do not name their order. */
  readonly #sent = new Map<number, SentOrder>();

  constructor(deps: OrderStoreDeps) {
    this.#deps = deps;
    this.#frames = new FrameSubscription(deps.stream, 'order', (s) => s.onOrder((f) => this.merge(f)));
    this.#listeners = new RefCounted<Listeners>({
      start: () => void this.fetchFirst(),
      join: (l) => l.list(this.data, this.loading, this.error),
      stop: () => this.#frames.stop(),
    });
    // Every reconnection refreshes the list and subscribes anew; the server forgets subscriptions.
    deps.stream.onStateChange((state) => {
      if (state === 'open' && this.#listeners.count > 0) void this.fetchFirst();
    });
  }

  /** Adds the listeners; the first starts a snapshot, later ones hear the current state at once. */
  subscribe(list: OrderListListener, notify?: OrderNotifyListener): () => void {
    return this.#listeners.subscribe({ list, notify });
  }

  get subscriberCount(): number {
    return this.#listeners.count;
  }

  async fetchFirst(): Promise<void> {
    if (this.loading || !this.#deps.stream.isOpen) return;
    await this.#load();
  }

  /**
   * Reads the orders again now, also while the trade connection is down: after an answer that was lost, or an
   * order accepted while no frame can tell of it. One asked for during a load runs after it.
   */
  async reread(): Promise<void> {
    if (this.#listeners.count === 0) return;
    if (this.loading) {
      this.#again = true;
      return;
    }
    await this.#load();
    if (this.#again) {
      this.#again = false;
      await this.reread();
    }
  }

  #again = false;

  async #load(): Promise<void> {
    this.loading = true;
    this.error = '';
    this.#tellList();
    const answer = await this.#deps.getOrders();
    const rows = answer.success && Array.isArray(answer.data) ? answer.data : undefined;
    this.data = rows?.map((o) => ({ ...o, status: storedStatus(o.status) }));
    this.loading = false;
    this.error = answer.message ?? '';
    this.#tellList();
    if (answer.success && this.#deps.stream.isOpen && this.#listeners.count > 0) {
      this.#frames.start(this.#deps.key());
    }
  }

  /**
   * A request that placed orders was answered with their ids. An order already met without its stock or side
   * takes them; one met later finds them here.
   */
  requestAnswered(ids: readonly number[], sent: SentOrder): void {
    for (const id of ids) {
      this.#sent.delete(id);
      this.#sent.set(id, sent);
    }
    while (this.#sent.size > SENT_KEPT) this.#sent.delete(this.#sent.keys().next().value!);
    if (!this.data?.some((o) => ids.includes(o.id) && unnamed(o))) return;
    this.data = this.data.map((o) => (ids.includes(o.id) && unnamed(o) ? namedBy(o, sent) : o));
    this.#tellList();
  }

  /** One order frame, merged into the list. */
  merge(frame: OrderFrame): void {
    const outcome = mergeOrderFrame(this.data, frame, (id) => this.#sent.get(id));
    this.data = outcome.data;
    this.#tellList();
    const list = this.data ?? [];
    tellEach(this.#listeners.subscribers(), (l) => l.notify?.(frame, outcome.order, outcome.isNew, list));
    // Dropped by the guard when a snapshot is already loading.
    if (outcome.refetch) void this.fetchFirst();
  }

  #tellList(): void {
    tellEach(this.#listeners.subscribers(), (l) => l.list(this.data, this.loading, this.error));
  }
}
