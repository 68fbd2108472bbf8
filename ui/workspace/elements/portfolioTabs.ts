import type { TabOption } from '../../shell/controls/tabs';

export type PortfolioTab = 0 | 1 | 3;

export const PORTFOLIO_TABS: TabOption<PortfolioTab>[] = [
  { value: 0, label: 'Portfolio' },
  { value: 1, label: 'Order' },
  { value: 3, label: 'History' },
];

/** A saved tab that can be shown; anything else reads as the portfolio. */
export function readPortfolioTab(value: unknown): PortfolioTab {
  const tab = PORTFOLIO_TABS.find((t) => t.value === value && !t.disabled);
  return tab ? tab.value : 0;
}

export const portfolioTabLabel = (tab: PortfolioTab): string => PORTFOLIO_TABS.find((t) => t.value === tab)?.label ?? '';

export type OrderView = 'list' | 'done';

/** A saved order view; anything else reads as the list. */
export const readOrderView = (value: unknown): OrderView => (value === 'done' ? 'done' : 'list');
