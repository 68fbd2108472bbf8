import type { ApiResult } from '../../session/api/apiRequest';
import type { Holder } from '../../shell/format/holder';
import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import type { LivePriceStatus, LivePriceStore } from './livePriceStore';
import { livePriceStore } from './stores';
import { catalogService } from './services';
import { sleep, toLivePrice, type CompanyPrice, type LivePrice } from './types';

export type LivePriceViewStatus = LivePriceStatus | 'invalid';
export const CASH_BOARD = 'TN';
export const CASH_BOARD_DELAY_MS = 100;

export interface CashPriceSource {
  getPrice(code: string, signal?: AbortSignal, board?: string): Promise<ApiResult<CompanyPrice>>;
}

export interface LivePriceDeps {
  store?: Pick<LivePriceStore, 'subscribe'>;
  catalog?: CashPriceSource;
}

export interface LivePriceView {
  data: Holder<LivePrice | undefined>;
  status: Holder<LivePriceViewStatus>;
  code: Holder<string>;
  /** True: the last change raised the price; false: lowered it; nothing: first price or unchanged. */
  tickUp: Holder<boolean | undefined>;
  setCode(code: string, initial?: LivePrice, cashBoard?: boolean): void;
  /** Done by itself when made inside a component that goes away. */
  destroy(): void;
}

/** Direction of a price change; nothing without a previous price or when equal. */
export function tickDirection(previous: LivePrice | undefined, next: LivePrice): boolean | undefined {
  if (!previous || previous.current === next.current) return undefined;
  return next.current > previous.current;
}

/**
 * The live price of one code for one view. With the cash-board flag on it shows the cash market's price
 * instead and leaves live frames aside (remembering the latest for when the flag goes off).
 */
export function useLivePrice(initialCode: string, deps: LivePriceDeps = {}): LivePriceView {
  const store = deps.store ?? livePriceStore;
  const catalog = deps.catalog ?? catalogService;
  const data = settable<LivePrice | undefined>(undefined);
  const status = settable<LivePriceViewStatus>(initialCode ? 'waiting' : 'invalid');
  const code = settable(initialCode);
  const tickUp = settable<boolean | undefined>(undefined);
  const latest = new Map<string, LivePrice>();
  let cashBoard = false;
  let storeStatus: LivePriceStatus = 'waiting';
  let remove: (() => void) | undefined;
  let pending: AbortController | undefined;
  let alive = true;

  const follow = (forCode: string) => {
    remove = store.subscribe(forCode, (s, price) => {
      if (forCode !== code.value || !alive) return;
      storeStatus = s;
      if (price) latest.set(forCode, price);
      // While the cash market's price is shown, its request owns the status and the price.
      if (cashBoard) return;
      status.set(s);
      if (price) {
        tickUp.set(tickDirection(data.value, price));
        data.set(price);
      }
    });
  };

  const subscribe = (next: string) => {
    if (!next) {
      status.set('invalid');
      data.set(undefined);
      return;
    }
    storeStatus = 'waiting';
    follow(next);
  };

  const unsubscribe = () => {
    remove?.();
    remove = undefined;
  };

  const abortPending = () => {
    pending?.abort();
    pending = undefined;
  };

  const loadCashPrice = async (forCode: string) => {
    abortPending();
    const controller = new AbortController();
    pending = controller;
    status.set('waiting');
    await sleep(CASH_BOARD_DELAY_MS);
    if (controller.signal.aborted) return;
    const answer = await catalog.getPrice(forCode, controller.signal, CASH_BOARD);
    if (controller.signal.aborted || !alive) return;
    pending = undefined;
    const price = answer.success ? toLivePrice(answer.data) : undefined;
    if (!price) {
      status.set('invalid');
      return;
    }
    status.set('sent');
    tickUp.set(undefined);
    data.set(price);
  };

  const switchCode = (next: string, initial: LivePrice | undefined) => {
    unsubscribe();
    code.set(next);
    tickUp.set(undefined);
    data.set(initial);
    abortPending();
    subscribe(next);
  };

  const setCode = (next: string, initial?: LivePrice, cash = false) => {
    if (!alive || (next === code.value && cash === cashBoard)) return;
    cashBoard = cash;
    if (cash) {
      if (next !== code.value) switchCode(next, initial);
      if (next) void loadCashPrice(next);
      return;
    }
    if (next === code.value) {
      abortPending();
      tickUp.set(undefined);
      data.set(latest.get(next) ?? initial);
      status.set(next ? storeStatus : 'invalid');
      return;
    }
    switchCode(next, initial);
  };

  const destroy = () => {
    alive = false;
    unsubscribe();
    abortPending();
  };

  if (initialCode) subscribe(initialCode);
  onOwnerDestroy(destroy);
  return {
    data: readonlyHolder(data),
    status: readonlyHolder(status),
    code: readonlyHolder(code),
    tickUp: readonlyHolder(tickUp),
    setCode,
    destroy,
  };
}

export interface LivePricesView {
  data: Holder<Record<string, LivePrice>>;
  codes: Holder<string[]>;
  tickUps: Holder<Record<string, boolean | undefined>>;
  setCodes(codes: readonly string[]): void;
  destroy(): void;
}

/** Live prices of a list of codes; prices of codes no longer listed stay in the maps. */
export function useLivePrices(initialCodes: readonly string[], deps: Pick<LivePriceDeps, 'store'> = {}): LivePricesView {
  const store = deps.store ?? livePriceStore;
  const data = settable<Record<string, LivePrice>>({});
  const codes = settable<string[]>([...initialCodes]);
  const tickUps = settable<Record<string, boolean | undefined>>({});
  // One subscription per code, so a new list only touches the codes that changed: a reload that
  // hands over the same codes must not unsubscribe and subscribe them again on the stream.
  const removers = new Map<string, () => void>();

  const subscribe = (code: string) => {
    let active = true;
    const remove = store.subscribe(code, (_s, price) => {
      if (!active || !price) return;
      const previous = Object.hasOwn(data.value, code) ? data.value[code] : undefined;
      tickUps.set({ ...tickUps.value, [code]: tickDirection(previous, price) });
      data.set({ ...data.value, [code]: price });
    });
    removers.set(code, () => {
      active = false;
      remove();
    });
  };

  const subscribeAll = (list: readonly string[]) => {
    for (const code of new Set(list)) {
      if (code && !removers.has(code)) subscribe(code);
    }
  };

  const removeAll = () => {
    for (const remove of removers.values()) remove();
    removers.clear();
  };

  const setCodes = (list: readonly string[]) => {
    const wanted = new Set(list);
    for (const [code, remove] of [...removers]) {
      if (!wanted.has(code)) {
        remove();
        removers.delete(code);
      }
    }
    codes.set([...list]);
    subscribeAll(list);
  };

  subscribeAll(initialCodes);
  onOwnerDestroy(removeAll);
  return {
    data: readonlyHolder(data),
    codes: readonlyHolder(codes),
    tickUps: readonlyHolder(tickUps),
    setCodes,
    destroy: removeAll,
  };
}
