import type { Readable } from 'svelte/store';
import { onOwnerDestroy, type Holder } from '../../shell/format/holder';
import type { Balance } from '../../stream/parse/tradeFrames';
import type { LivePrice } from '../../stream/parse/price';
import { useLivePrices } from '../../stream/live/useLivePrice';
import { useBalance, type BalanceHookOptions } from '../balance/hooks';
import { usePositions, type PositionHookOptions } from '../positions/hooks';
import type { Position } from '../positions/types';
import { computed } from '../shared/hook';
import type { HookOptions, StoreState } from '../shared/storeHook';

export interface PortfolioSummary {
  loading: boolean;
  stocks: Position[];
  cash: number | undefined;
  maxLimit: number | undefined;
  prices: Record<string, LivePrice>;
  invested: number;
  marketValue: number;
  pnl: { value: number; valueP: number };
  open: number;
  totalEquity: number;
}

/** Current price of a holding: the live one, else the company's, else the position's own. */
function currentPrice(p: Position, prices: Record<string, LivePrice>): number {
  const live = Object.hasOwn(prices, p.code) ? prices[p.code]?.current : undefined;
  return live ?? p.company?.price?.current ?? p.price;
}

export function portfolioSummary(
  positions: readonly Position[] | undefined,
  balance: Balance | undefined,
  prices: Record<string, LivePrice>,
  loading: boolean,
): PortfolioSummary {
  const stocks = positions ? [...positions] : [];
  let invested = 0;
  let marketValue = 0;
  for (const p of stocks) {
    invested += p.avgPrice * p.total;
    marketValue += currentPrice(p, prices) * p.total;
  }
  const value = marketValue - invested;
  return {
    loading,
    stocks,
    cash: balance?.cash,
    maxLimit: balance?.maxLimit,
    prices,
    invested,
    marketValue,
    pnl: { value, valueP: invested === 0 ? 0 : (value / invested) * 100 },
    open: balance?.open ?? 0,
    totalEquity: balance ? marketValue + balance.cash : 0,
  };
}

/** What the summary needs of a live-prices view. */
export interface LivePricesSource {
  data: Readable<Record<string, LivePrice>>;
  setCodes(codes: readonly string[]): void;
  destroy(): void;
}

export interface PortfolioSummaryOptions extends HookOptions {
  positions?: PositionHookOptions['store'];
  balance?: BalanceHookOptions['store'];
  livePrices?: () => LivePricesSource;
}

export interface PortfolioSummaryView extends Holder<PortfolioSummary> {
  destroy(): void;
}

/** Positions, balance and the live prices of every held code, combined. */
export function usePortfolioSummary(options: PortfolioSummaryOptions = {}): PortfolioSummaryView {
  const positions: StoreState<Position[]> = usePositions({ store: options.positions, token: options.token });
  const balance: StoreState<Balance> = useBalance({ store: options.balance, token: options.token });
  const live = options.livePrices ? options.livePrices() : useLivePrices([]);
  const stopCodes = positions.data.subscribe((list) => {
    if (list && list.length > 0) live.setCodes(list.map((p) => p.code));
  });
  const summary = computed(
    [positions.data, positions.loading, balance.data, balance.loading, live.data],
    ([list, posLoading, bal, balLoading, prices]) => portfolioSummary(list, bal, prices, posLoading || balLoading),
  );
  const destroy = () => {
    stopCodes();
    live.destroy();
    positions.destroy();
    balance.destroy();
  };
  onOwnerDestroy(destroy);
  return {
    subscribe: summary.subscribe,
    get value() {
      return summary.value;
    },
    destroy,
  };
}
