import type { Order } from '../../trading/orders/types';

export type OrderSide = 'BUY' | 'SELL';
export type CompanyTab = 'market' | 'order' | 'fast' | 'chart' | 'ca' | 'news' | 'financials' | 'profile';

/** The tabs this build can show, in bar order; the others stay off the bar until their views exist. */
export const COMPANY_TABS: ReadonlyArray<{ value: CompanyTab; label: string; icon: string }> = [
  { value: 'market', label: 'Market', icon: 'lucide:chart-candlestick' },
  { value: 'order', label: 'Order', icon: 'lucide:shopping-cart' },
];

export interface CompanyWindowInputs {
  code?: string;
  initTab?: string;
  initType?: OrderSide;
  initPrice?: number;
  amendOrder?: Order;
  /** The top bar's names for `initType` and `initTab`. */
  orderType?: OrderSide;
  tab?: string;
}

const shown = (tab: string | undefined): tab is CompanyTab => COMPANY_TABS.some((t) => t.value === tab);

/** A side or an order to amend opens the order tab; otherwise the asked tab when it is shown, else the market. */
export function initialTab(inputs: CompanyWindowInputs): CompanyTab {
  if (sideOf(inputs) || inputs.amendOrder) return 'order';
  const asked = inputs.initTab ?? inputs.tab;
  return shown(asked) ? asked : 'market';
}

export function sideOf(inputs: CompanyWindowInputs): OrderSide | undefined {
  const side = inputs.initType ?? inputs.orderType;
  return side === 'BUY' || side === 'SELL' ? side : undefined;
}

/** The order being amended names the stock, whatever code came with it. */
export function initialCode(inputs: CompanyWindowInputs): string {
  return normalizeCode(inputs.amendOrder?.code ?? inputs.code ?? '');
}

export function normalizeCode(text: string): string {
  return text.trim().toUpperCase();
}

/**
 * The amendment the order tab is running: `own` when it is the window's own `amendOrder` (which the form may
 * not cancel, and whose success closes the window), otherwise one picked inside the window.
 */
export interface AmendState {
  order: Order | undefined;
  own: boolean;
}

export function startAmend(amendOrder: Order | undefined): AmendState {
  return { order: amendOrder, own: !!amendOrder };
}

export function pickAmend(order: Order): AmendState {
  return { order, own: false };
}

export function canCancelAmend(state: AmendState): boolean {
  return !!state.order && !state.own;
}

/** After a successful order the amendment stops; the window closes when it was opened to amend. */
export function afterOrderSuccess(state: AmendState): { next: AmendState; close: boolean } {
  return { next: { order: undefined, own: false }, close: state.own && !!state.order };
}

/** Below this window height the dialog is short and the order tab shows no portfolio card. */
export const TALL_WINDOW_PX = 698;

export const windowHeightRem = (screenHeight: number): number => (screenHeight < TALL_WINDOW_PX ? 29 : 44);
