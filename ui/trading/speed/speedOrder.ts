import { buyCost, lotsFor, speedMaxSellLots } from '../limit/rules';

export type SpeedSide = 'Buy' | 'Sell';
export const SPEED_ORDER_WIDTH = 420;

/** The slider's maximum: the trading limit in Rupiah for a buy, the lots that may be sold for a sell. */
export const speedMaximum = (side: SpeedSide, tradable: number, availableShares: number): number =>
  side === 'Buy' ? Math.max(0, tradable || 0) : speedMaxSellLots(availableShares);

/** Total (Net): the lots' value with the buy fee added, or the sell fee taken off. */
export const speedTotal = (side: SpeedSide, lots: number, price: number, fees: { buyFee: number; sellFee: number }): number =>
  side === 'Buy' ? buyCost(lots, price, fees.buyFee) : lots * price * 100 * (1 - fees.sellFee);

/** Lots for a slider value: a sell's slider counts lots, a buy's counts Rupiah. */
export const lotsFromSlider = (side: SpeedSide, value: number, price: number, buyFee: number): number =>
  side === 'Sell' ? value : price > 0 ? lotsFor(value, price, buyFee) : 0;

/** The slider for typed lots: the lots for a sell, the whole Rupiah of the total for a buy. */
export const sliderFromLots = (side: SpeedSide, lots: number, total: number): number =>
  side === 'Sell' ? lots : Math.floor(total);

export const sliderShare = (value: number, max: number): number => (max > 0 ? Math.min(100, (value / max) * 100) : 0);
