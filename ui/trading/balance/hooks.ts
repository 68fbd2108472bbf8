import type { Balance } from '../../stream/parse/tradeFrames';
import { balanceStore } from '../stores';
import { followStore, type HookOptions, type StoreState } from '../shared/storeHook';
import type { BalanceStore } from './BalanceStore';

export interface BalanceHookOptions extends HookOptions {
  store?: BalanceStore;
}

export function useBalance(options: BalanceHookOptions = {}): StoreState<Balance> {
  const store = options.store ?? balanceStore;
  return followStore<Balance>((listener) => store.subscribe(listener), options);
}
