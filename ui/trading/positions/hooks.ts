import type { Holder, SettableHolder } from '../../shell/format/holder';
import { positionStore } from '../stores';
import { settable } from '../../shell/store/settable';
import { computed } from '../shared/hook';
import { followStore, type HookOptions, type StoreState } from '../shared/storeHook';
import type { PositionStore } from './PositionStore';
import type { Position } from './types';

export interface PositionHookOptions extends HookOptions {
  store?: PositionStore;
}

export function usePositions(options: PositionHookOptions = {}): StoreState<Position[]> {
  const store = options.store ?? positionStore;
  return followStore<Position[]>((listener) => store.subscribe(listener), options);
}

export interface PositionView {
  code: SettableHolder<string>;
  data: Holder<Position | undefined>;
  destroy(): void;
}

/** The position of one code, or nothing. */
export function usePosition(options: PositionHookOptions & { code?: string } = {}): PositionView {
  const positions = usePositions(options);
  const code = settable(options.code ?? '');
  const data = computed([positions.data, code], ([list, c]) => (c ? list?.find((p) => p.code === c) : undefined));
  return { code, data, destroy: positions.destroy };
}
