import type { Readable } from 'svelte/store';
import type { ApiResult } from '../../session/api/apiRequest';
import { onOwnerDestroy, type Holder, type SettableHolder } from '../../shell/format/holder';
import { readonlyHolder, settable } from '../../shell/store/settable';
import { useBalance, type BalanceHookOptions } from '../balance/hooks';
import { portfolioService } from '../portfolio/portfolioService';
import { computed, tradingTokenText } from '../shared/hook';
import { tradingLimit } from './rules';

export interface TradingLimitView {
  /** The haircut or the balance is loading. */
  loading: Holder<boolean>;
  /** Why the haircut could not be loaded; empty otherwise. */
  message: Holder<string>;
  /** Balance cash minus open. */
  cash: Holder<number>;
  /** Balance cash as it stands. */
  balanceCash: Holder<number>;
  rdnCash: Holder<number>;
  tradable: Holder<number>;
  multiplier: Holder<number>;
  /** The stock whose haircut applies. */
  code: SettableHolder<string>;
  destroy(): void;
}

export interface TradingLimitOptions {
  balance?: BalanceHookOptions['store'];
  token?: Readable<string>;
  getStockHaircut?: (code: string, signal?: AbortSignal) => Promise<ApiResult<number>>;
  code?: string;
}

const num = (v: number | undefined): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** The limit a buy may use, from the live balance and the haircut of the stock on screen. */
export function useTradingLimit(options: TradingLimitOptions = {}): TradingLimitView {
  const token = options.token ?? tradingTokenText;
  const fetchHaircut = options.getStockHaircut ?? portfolioService.getStockHaircut;
  const balance = useBalance({ store: options.balance, token });
  /** Percent; missing while unknown. */
  const haircut = settable<number | undefined>(undefined);
  const haircutLoading = settable(false);
  const message = settable('');
  let hasToken = false;
  let pending: AbortController | null = null;

  const load = async (code: string) => {
    pending?.abort();
    pending = null;
    haircut.set(undefined);
    haircutLoading.set(false);
    message.set('');
    if (!code || !hasToken) return;
    const controller = new AbortController();
    pending = controller;
    haircutLoading.set(true);
    const answer = await fetchHaircut(code, controller.signal);
    if (controller.signal.aborted) return;
    pending = null;
    haircutLoading.set(false);
    const raw: unknown = answer.data;
    const percent = typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : raw;
    if (answer.success && typeof percent === 'number' && Number.isFinite(percent)) haircut.set(percent);
    else if (!answer.success && !answer.canceled) message.set(answer.message ?? '');
  };

  let current = options.code ?? '';
  const code = settable(current, (next) => {
    if (next === current) return;
    current = next;
    void load(next);
  });
  let lastToken: string | null = null;
  const stopToken = token.subscribe((t) => {
    if (t === lastToken) return;
    lastToken = t;
    hasToken = t !== '';
    void load(code.value);
  });

  const destroy = () => {
    stopToken();
    pending?.abort();
    pending = null;
    balance.destroy();
  };
  onOwnerDestroy(destroy);

  return {
    loading: computed([haircutLoading, balance.loading], ([h, b]) => h || b),
    message: readonlyHolder(message),
    cash: computed([balance.data], ([b]) => num(b?.cash) - num(b?.open)),
    balanceCash: computed([balance.data], ([b]) => num(b?.cash)),
    rdnCash: computed([balance.data], ([b]) => num(b?.rdnCash)),
    tradable: computed([balance.data, haircut], ([b, h]) => tradingLimit(b, h)),
    multiplier: computed([balance.data], ([b]) => num(b?.multiplier)),
    code,
    destroy,
  };
}
