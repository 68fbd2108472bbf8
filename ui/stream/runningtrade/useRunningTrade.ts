import type { Holder } from '../../shell/format/holder';
import { onOwnerDestroy } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import type { RunningTrade } from '../parse/trade';
import type { RunningTradeStore } from './RunningTradeStore';
import { runningTradeStore } from './stores';

export const RUNNING_TRADE_BATCH_MS = 150;
export const RUNNING_TRADE_SWITCH_MS = 200;
export const RUNNING_TRADE_DEFAULT_COUNT = 20;
const BUFFER_SLACK = 64;

export interface RunningTradeView {
  /** Newest first, at most the row count. */
  data: Holder<RunningTrade[]>;
  code: Holder<readonly string[] | null | undefined>;
  setCount(n: number): void;
  /** A new list (even with the same codes) re-subscribes after 200 ms; none shows nothing. */
  setCode(codes: readonly string[] | null | undefined): void;
  destroy(): void;
}

/** One view's tape: trades are buffered and handed over every 150 ms, both lists bounded by the row count. */
export function useRunningTrade(
  initialCodes: readonly string[] | null | undefined,
  store: Pick<RunningTradeStore, 'subscribe'> = runningTradeStore,
): RunningTradeView {
  const data = settable<RunningTrade[]>([]);
  const code = settable<readonly string[] | null | undefined>(initialCodes);
  let count = RUNNING_TRADE_DEFAULT_COUNT;
  let buffer: RunningTrade[] = [];
  let remove: (() => void) | undefined;
  let switching: ReturnType<typeof setTimeout> | undefined;

  const follow = (codes: readonly string[] | null | undefined) => {
    if (!codes) return;
    // Oldest first, so a trade is one push: a tape of every stock takes thousands a second. Only the newest
    // `count` are ever shown; the surplus is dropped in blocks, not at every trade.
    remove = store.subscribe(codes, (trade) => {
      buffer.push(trade);
      if (buffer.length > 2 * count + BUFFER_SLACK) buffer.splice(0, buffer.length - count);
    });
  };

  const unfollow = () => {
    remove?.();
    remove = undefined;
  };

  const newest = () => (count > 0 ? buffer.slice(-count).reverse() : []);
  const tick = setInterval(() => {
    if (buffer.length === 0) return;
    const shown = [...newest(), ...data.value];
    buffer = [];
    data.set(shown.length > count ? shown.slice(0, count) : shown);
  }, RUNNING_TRADE_BATCH_MS);

  const setCount = (n: number) => {
    count = Math.max(0, Math.trunc(n) || 0);
    if (buffer.length > count) buffer.splice(0, buffer.length - count);
    if (data.value.length > count) data.set(data.value.slice(0, count));
  };

  const setCode = (codes: readonly string[] | null | undefined) => {
    if (codes === code.value) return;
    unfollow();
    clearTimeout(switching);
    switching = setTimeout(() => {
      switching = undefined;
      code.set(codes);
      buffer = [];
      data.set([]);
      follow(codes);
    }, RUNNING_TRADE_SWITCH_MS);
  };

  const destroy = () => {
    unfollow();
    clearInterval(tick);
    clearTimeout(switching);
  };

  follow(initialCodes);
  onOwnerDestroy(destroy);
  return { data: readonlyHolder(data), code: readonlyHolder(code), setCount, setCode, destroy };
}
