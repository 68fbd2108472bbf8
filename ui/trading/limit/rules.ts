import { formatNumber } from '../../shell/format/number';
import { onPriceGrid, tickSize } from '../../shell/format/tickSize';
import type { Balance } from '../../stream/parse/tradeFrames';
import { MarketStatus } from '../../stream/parse/status';

/** Shares per lot; quantities are always in lots. */
export const LOT_SIZE = 100;

/** Texts shown by the order surfaces. */
export const LIMIT_TEXTS = {
  insufficientTrading: 'Insufficient Trading Balance.',
  add: 'Add',
  toProceed: 'to proceed',
  deposit: 'Deposit',
  insufficientBalance: 'Insufficient Balance',
  lotSuffix: ' Lot',
  lotsShort: 'Available lot tidak mencukupi',
  switchToBuy: 'Beli',
  cashMarketClosed: 'The Cash Market is open only during the first session.',
  exceedsCash: 'Amount exceeds cash. Remaining amount due by T+2',
  noQuantity: 'Please input order quantity',
  noPrice: 'Please input order price',
  wholeLots: 'Lot must be a whole number',
} as const;

/** The most parts an order may be split into. */
export const MAX_SPLIT = 32;
const WHOLE_SPLIT_TEXT = `Split must be a whole number from 1 to ${MAX_SPLIT}`;

/** The text for a price off the exchange's grid. */
export const offGridText = (price: number): string => `Price must be a multiple of ${tickSize(price, false)} at this price`;

const given = (v: number | null | undefined): v is number => typeof v === 'number' && !Number.isNaN(v);

/**
 * What keeps typed figures from going out as shown: a price off the exchange's grid, a fraction of a lot, a split
 * that is no whole count. Nothing when they can be sent; a missing or zero figure is the other checks' concern.
 */
export function orderInputProblem(input: {
  price?: number | null;
  lots?: number | null;
  split?: number | null;
}): string | undefined {
  if (given(input.price) && input.price > 0 && !onPriceGrid(input.price)) return offGridText(input.price);
  if (given(input.lots) && !Number.isInteger(input.lots)) return LIMIT_TEXTS.wholeLots;
  if (given(input.split) && !(Number.isInteger(input.split) && input.split >= 1 && input.split <= MAX_SPLIT)) {
    return WHOLE_SPLIT_TEXT;
  }
  return undefined;
}

export interface Fees {
  buyFee: number;
  sellFee: number;
}

/** The user's fees as fractions; a missing one is 0. */
export function feesOf(user: { buyFee?: number | null; sellFee?: number | null } | null | undefined): Fees {
  const read = (v: number | null | undefined) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  return { buyFee: read(user?.buyFee), sellFee: read(user?.sellFee) };
}

export const orderValue = (lots: number, price: number): number => lots * price * LOT_SIZE;
export const buyCost = (lots: number, price: number, buyFee: number): number => orderValue(lots, price) * (1 + buyFee);
export const sellProceeds = (lots: number, price: number, sellFee: number): number =>
  orderValue(lots, price) * (1 - sellFee);

const num = (v: number | undefined | null): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** Cash free for new orders: balance cash minus what open buys hold. */
export const freeCash = (balance: Partial<Balance> | undefined): number => num(balance?.cash) - num(balance?.open);

/** The leverage that a stock with haircut h (a fraction) allows. */
export const leverageFactor = (multiplier: number, haircut: number): number => 1 + (multiplier - 1) * (1 - haircut);

/**
 * The trading limit. Without a known haircut (`haircutPercent` missing) the shares count with haircut 100 %,
 * that is without leverage.
 */
export function tradingLimit(balance: Balance | undefined, haircutPercent: number | undefined): number {
  if (!balance) return 0;
  if (balance.useMaxLimit === 1) return num(balance.maxLimit);
  const h = haircutPercent === undefined || !Number.isFinite(haircutPercent) ? 1 : haircutPercent / 100;
  const v = leverageFactor(num(balance.multiplier), h);
  return num(balance.potensial) + num(balance.cash) * v - num(balance.open);
}

export type LimitSurface = 'regular' | 'speed' | 'fast';
/** The regular form's choice: the trading limit (default) or cash only. */
export type LimitChoice = 'limit' | 'cash';

export interface LimitSources {
  tradable: number;
  /** Balance cash minus open. */
  cash: number;
  rdnCash: number;
}

/** The amount a buy may use on a surface. */
export function buyLimit(
  surface: LimitSurface,
  sources: LimitSources,
  options: { cashMarket?: boolean; choice?: LimitChoice } = {},
): number {
  if (surface !== 'regular') return sources.tradable;
  if (options.cashMarket) return sources.rdnCash;
  return options.choice === 'cash' ? sources.cash : sources.tradable;
}

/** An amended buy frees its own cost, which the amendment replaces. */
export function withAmendedBuy(
  limit: number,
  amended: { qty: number; price: number } | undefined,
  buyFee: number,
): number {
  return amended ? limit + buyCost(amended.qty, amended.price, buyFee) : limit;
}

/**
 * Money read in whole sen (hundredths of a Rupiah). Products of binary fractions land a hair beside the figure
 * they stand for (100 lots at 52 with a fee of 0.0015 cost 520,780.0000000001), so every comparison of a cost
 * with a limit goes through here.
 */
const toSen = (rupiah: number): number => Math.round(rupiah * 100);

/** Whether a cost passes an amount, to the sen. */
export const moneyExceeds = (cost: number, amount: number): boolean => toSen(cost) > toSen(amount);

/** How far a cost passes an amount (or falls short of it), to the sen. */
const moneyDifference = (cost: number, amount: number): number => Math.abs(toSen(cost) - toSen(amount)) / 100;

/** Whole lots whose money (`perLot` each) fits in `amount`, by the same sen rule as the checks. */
function wholeLots(amount: number, perLot: number): number {
  const lots = Math.floor(amount / perLot);
  return moneyExceeds((lots + 1) * perLot, amount) ? lots : lots + 1;
}

/** Whole lots that `amount` pays for at `price` with the buy fee; 0 when the price is 0. */
export function lotsFor(amount: number, price: number, buyFee: number): number {
  const divisor = price * LOT_SIZE * (1 + buyFee);
  if (!divisor || !Number.isFinite(divisor)) return 0;
  return wholeLots(amount, divisor);
}

export const maxBuyLots = (limit: number, finalPrice: number, buyFee: number): number =>
  lotsFor(limit, finalPrice, buyFee);

/** Lots a sell may offer in the regular form; an amended sell frees its own lots. */
export function maxSellLots(available: number, amendedSellQty = 0): number {
  return Math.floor(num(available) / LOT_SIZE) + amendedSellQty;
}

/** The speed order compares with the unrounded figure (250 shares allow 2 lots, not 3). */
export const speedMaxSellLots = (available: number): number => num(available) / LOT_SIZE;

export const PERCENT_BUTTONS = [25, 50, 75, 100] as const;

export const percentLots = (maxLots: number, percent: number): number => Math.floor((maxLots * percent) / 100);

/** "Max Cash" of the regular form: lots that the free cash (cash minus open) pays for. */
export const maxCashLots = (cash: number, finalPrice: number, buyFee: number): number =>
  lotsFor(cash, finalPrice, buyFee);

/** The fast order's "Max Limit" (amount = tradable) and "Max Cash" (amount = plain balance cash). */
export const fastMaxLots = (amount: number, price: number, buyFee: number): number => lotsFor(amount, price, buyFee);

/** Lots for an amount of money; nothing when the amount or the price is 0. */
export function estimateLots(amount: number, finalPrice: number, isBuy: boolean, fees: Fees): number | undefined {
  if (!amount || !finalPrice) return undefined;
  const divisor = finalPrice * LOT_SIZE * (isBuy ? 1 + fees.buyFee : 1 - fees.sellFee);
  if (!divisor || !Number.isFinite(divisor)) return undefined;
  return wholeLots(amount, divisor);
}

export interface PriceSources {
  orderType: string;
  isBuy: boolean;
  /** The price entered, for a limit order. */
  price: number;
  bestOffer?: number;
  bestBid?: number;
  /** The stock's current price. */
  current?: number;
}

/** A market order is valued at the best opposite price, else the current one; a limit order at its price. */
export function finalPrice(s: PriceSources): number {
  if (s.orderType !== 'market') return num(s.price);
  const best = s.isBuy ? s.bestOffer : s.bestBid;
  return best ? best : num(s.current);
}

export interface RegularOrderInput {
  isBuy: boolean;
  /** Lots entered; missing while the box is empty. */
  lots: number | null | undefined;
  orderType: string;
  /** The price entered. */
  price: number | null | undefined;
  finalPrice: number;
  buyFee: number;
  /** The buy's limit from `buyLimit`, the amended order's cost already added. */
  limit: number;
  /** Balance cash minus open (for the notice of a buy on the trading limit). */
  cash: number;
  /** Lots a sell may offer (`maxSellLots`). */
  maxSellLots: number;
  choice?: LimitChoice;
  cashMarket?: boolean;
  marketStatus?: number;
  /** The order being amended. */
  amending?: { qty: number; price: number };
  /** The split count. */
  split?: number;
}

export interface RegularOrderCheck {
  /** The send button stays disabled. */
  disabled: boolean;
  /** A buy that costs more than its limit: the shortfall as grouped text. */
  insufficientTrading?: { shortfall: number; text: string };
  /** A sell of more lots than offered: maximum minus lots, negative, as "-3 Lot". */
  insufficientLots?: { difference: number; text: string };
  /** "The Cash Market is open only during the first session." when it applies. */
  cashMarketClosed?: string;
  /** The not-blocking notice of a buy whose cost passes the free cash. */
  notice?: string;
  /** A typed figure that cannot go out as shown (`orderInputProblem`). */
  inputProblem?: string;
}

/** The regular form's conditions, evaluated as the user types. */
export function checkRegularOrder(input: RegularOrderInput): RegularOrderCheck {
  const out: RegularOrderCheck = { disabled: false };
  const lots = input.lots;
  const noLots = lots === null || lots === undefined || !Number.isFinite(lots) || lots === 0;
  const noPrice = input.orderType !== 'market' && !input.price;
  const negative = (lots ?? 0) < 0 || input.finalPrice < 0;
  if (noLots || noPrice || negative) out.disabled = true;
  // A market order goes at the book's price, not the one in the field.
  const inputProblem = orderInputProblem({ price: input.orderType === 'market' ? undefined : input.price, lots, split: input.split });
  if (inputProblem) {
    out.disabled = true;
    out.inputProblem = inputProblem;
  }

  if (input.isBuy) {
    if (input.limit === 0) out.disabled = true;
    const cost = buyCost(lots ?? 0, input.finalPrice, input.buyFee);
    if (moneyExceeds(cost, input.limit)) {
      out.disabled = true;
      const shortfall = moneyDifference(cost, input.limit);
      out.insufficientTrading = { shortfall, text: formatNumber(shortfall) };
    }
    if (!input.cashMarket && (input.choice ?? 'limit') === 'limit' && moneyExceeds(cost, input.cash)) {
      out.notice = LIMIT_TEXTS.exceedsCash;
    }
  } else {
    if (input.maxSellLots === 0) out.disabled = true;
    if ((lots ?? 0) > input.maxSellLots) {
      out.disabled = true;
      const difference = input.maxSellLots - (lots ?? 0);
      out.insufficientLots = { difference, text: formatNumber(difference) + LIMIT_TEXTS.lotSuffix };
    }
  }

  if (input.cashMarket && input.marketStatus !== MarketStatus.MARKET_FIRST_SESSION) {
    out.disabled = true;
    out.cashMarketClosed = LIMIT_TEXTS.cashMarketClosed;
  }

  if (input.amending && input.amending.qty === lots && input.amending.price === input.price) out.disabled = true;
  return out;
}

export interface FastOrderInput {
  isBuy: boolean;
  lots: number;
  /** A theoretical row of the ladder passes its price negated. */
  price: number;
  tradable: number;
  buyFee: number;
  split?: number;
}

/** The fast order's checks when a cell sends: the first failing one's warning, or nothing to send. */
export function checkFastOrder(input: FastOrderInput): string | null {
  const price = Math.abs(input.price);
  if (!(input.lots > 0)) return LIMIT_TEXTS.noQuantity;
  if (price === 0 || !Number.isFinite(price)) return LIMIT_TEXTS.noPrice;
  const inputProblem = orderInputProblem({ price, lots: input.lots, split: input.split });
  if (inputProblem) return inputProblem;
  if (input.isBuy && moneyExceeds(buyCost(input.lots, price, input.buyFee), input.tradable)) return LIMIT_TEXTS.insufficientBalance;
  return null;
}

/** The pulsing warning beside the fast order's total: the entered buy costs more than the limit. */
export function fastOrderOverLimit(lots: number, price: number, tradable: number, buyFee: number): boolean {
  return moneyExceeds(buyCost(lots, Math.abs(price), buyFee), tradable);
}

export interface SpeedOrderInput {
  isBuy: boolean;
  lots: number | null | undefined;
  price: number | null | undefined;
  /** Shares that may be sold now. */
  available: number;
  tradable: number;
  buyFee: number;
}

/** Whether the speed order's send stays disabled. */
export function speedOrderDisabled(input: SpeedOrderInput): boolean {
  const lots = input.lots ?? 0;
  const price = input.price ?? 0;
  if (!lots || !price) return true;
  if (orderInputProblem({ price, lots })) return true;
  if (input.isBuy) return moneyExceeds(buyCost(lots, price, input.buyFee), input.tradable);
  return lots > speedMaxSellLots(input.available);
}
