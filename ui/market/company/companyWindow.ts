import type { Order } from '../../trading/orders/types';

export type OrderSide = 'BUY' | 'SELL';
export type CompanyTab = 'market' | 'order' | 'fast' | 'chart' | 'ca' | 'news' | 'financials' | 'profile';

export interface CompanyTabOption {
  value: CompanyTab;
  label: string;
  icon: string;
  /** Shown on the bar but never selectable: its view is not part of this build. */
  disabled?: boolean;
}

/** The eight tabs in bar order. */
export const COMPANY_TABS: readonly CompanyTabOption[] = [
  { value: 'market', label: 'Market', icon: 'lucide:chart-candlestick' },
  { value: 'order', label: 'Order', icon: 'lucide:shopping-cart' },
  { value: 'fast', label: 'Fast Order', icon: 'lucide:zap' },
  { value: 'chart', label: 'Chart', icon: 'lucide:chart-line' },
  { value: 'ca', label: 'Corp. Action', icon: 'lucide:briefcase' },
  { value: 'news', label: 'News', icon: 'lucide:newspaper', disabled: true },
  { value: 'financials', label: 'Financials', icon: 'lucide:file-spreadsheet', disabled: true },
  { value: 'profile', label: 'Profile', icon: 'lucide:info' },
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

/** Whether a tab can be shown; a disabled or unknown one never is. */
export const isTabShown = (tab: string | undefined, tabs: readonly CompanyTabOption[] = COMPANY_TABS): tab is CompanyTab =>
  tabs.some((t) => t.value === tab && !t.disabled);

/** The tab to show after a click: a disabled or unknown tab keeps the current one. */
export const selectTab = (current: CompanyTab, asked: string, tabs: readonly CompanyTabOption[] = COMPANY_TABS): CompanyTab =>
  isTabShown(asked, tabs) ? asked : current;

/** A side or an order to amend opens the order tab; otherwise the asked tab when it is shown, else the market. */
export function initialTab(inputs: CompanyWindowInputs): CompanyTab {
  if (sideOf(inputs) || inputs.amendOrder) return 'order';
  const asked = inputs.initTab ?? inputs.tab;
  return isTabShown(asked) ? asked : 'market';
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

export const isTallWindow = (screenHeight: number): boolean => screenHeight >= TALL_WINDOW_PX;

export const windowHeightRem = (screenHeight: number): number => (isTallWindow(screenHeight) ? 44 : 29);

/** The market tab's size: "lg" (with its second row) in a tall application window. */
export const marketTabSize = (screenHeight: number): 'lg' | 'sm' => (isTallWindow(screenHeight) ? 'lg' : 'sm');

export type PortfolioCardTab = 'order' | 'portfolio';

/** The order tab's lower card; a tab marked disabled stays off the strip until its view is part of the build. */
export const PORTFOLIO_CARD_TABS: ReadonlyArray<{ value: PortfolioCardTab; label: string; disabled?: boolean }> = [
  { value: 'order', label: 'Order List' },
  { value: 'portfolio', label: 'Portfolio' },
];
