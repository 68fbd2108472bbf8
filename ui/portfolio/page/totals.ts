import type { LivePrice } from '../../stream/parse/price';
import type { Position } from '../../trading/positions/types';
import { currentPriceOf } from '../figures';

export interface PortfolioPageTotals {
  sharesValue: number;
  marketValue: number;
  equity: number;
  unrealized: number;
  unrealizedP: number;
}

/** The page's account figures from the held positions, their current prices and the cash (0 when unknown). */
export function portfolioPageTotals(
  positions: readonly Position[],
  prices: Readonly<Record<string, LivePrice | undefined>>,
  cash: number | undefined,
): PortfolioPageTotals {
  let sharesValue = 0;
  let marketValue = 0;
  for (const p of positions) {
    sharesValue += p.avgPrice * p.total;
    marketValue += currentPriceOf(p, Object.hasOwn(prices, p.code) ? prices[p.code] : undefined) * p.total;
  }
  const unrealized = marketValue - sharesValue;
  return {
    sharesValue,
    marketValue,
    equity: marketValue + (typeof cash === 'number' && Number.isFinite(cash) ? cash : 0),
    unrealized,
    unrealizedP: sharesValue === 0 ? 0 : (unrealized / sharesValue) * 100,
  };
}

export const SPLIT_WIDTH_PX = 1550;

/**
 * One column per figure when the window is narrow and the orders drawer is folded, or when it is wide and
 * either drawer is folded; else the compact two-line layout.
 */
export function positionsSplit(width: number, summaryOpen: boolean, ordersOpen: boolean): boolean {
  return width <= SPLIT_WIDTH_PX ? !ordersOpen : !summaryOpen || !ordersOpen;
}
