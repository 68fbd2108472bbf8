import type { TradeBookPrice, TradeBookPriceRow } from './types';

export const PRICE_TABLE_COLUMNS = '4rem repeat(8, minmax(3rem, 1fr))';

export interface PriceRowItem {
  row: TradeBookPriceRow;
  /** Colour class of the price against the previous close. */
  tone: string;
}

export function priceTone(price: number, prev: number): string {
  if (!prev || price === prev) return '';
  return price > prev ? 'text-success' : 'text-error';
}

/** The footer: total lot and frequency over all three kinds, then the six totals (zeros read "0"). */
export function priceTotals(b: TradeBookPrice): number[] {
  return [
    b.totalBidLot + b.totalOfferLot + b.prePostLot,
    b.totalBidFreq + b.totalOfferFreq + b.prePostFreq,
    b.totalBidLot,
    b.totalBidFreq,
    b.totalOfferLot,
    b.totalOfferFreq,
    b.prePostLot,
    b.prePostFreq,
  ];
}
