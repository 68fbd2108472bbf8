import { formatNumber } from '../shell/format/number';
import type { LivePrice } from '../stream/parse/price';
import type { Position } from '../trading/positions/types';

export type Tone = 'up' | 'down' | 'flat';

export interface PositionFigures {
  current: number;
  invested: number;
  marketValue: number;
  pnl: number;
  pnlP: number;
  /** Shares in lots of 100. */
  lots: number;
  /** Available lots, only when they differ from the held ones. */
  availableLots: number | undefined;
  /** The current price against the average buying price. */
  priceTone: Tone;
  pnlTone: Tone;
}

export const LOT_SHARES = 100;

const toneOf = (value: number): Tone => (value > 0 ? 'up' : value < 0 ? 'down' : 'flat');

/** The live price, else the company's, else the position's own. */
export function currentPriceOf(p: Position, live?: LivePrice): number {
  return live?.current ?? p.company?.price?.current ?? p.price;
}

export function positionFigures(p: Position, live?: LivePrice): PositionFigures {
  const current = currentPriceOf(p, live);
  const invested = p.avgPrice * p.total;
  const marketValue = current * p.total;
  const pnl = marketValue - invested;
  return {
    current,
    invested,
    marketValue,
    pnl,
    pnlP: invested === 0 ? 0 : (pnl / invested) * 100,
    lots: p.total / LOT_SHARES,
    availableLots: p.available !== p.total ? p.available / LOT_SHARES : undefined,
    priceTone: toneOf(current - p.avgPrice),
    pnlTone: toneOf(pnl),
  };
}

/** Theme text colour of a tone. */
export const toneClass = (tone: Tone): string => (tone === 'up' ? 'text-success' : tone === 'down' ? 'text-error' : '');
export const toneOfValue = toneOf;

/** Money and prices: no decimals. */
export const money = (n: number | undefined): string => formatNumber(n);
/** Lots and average prices: up to 2 decimals. */
export const upTo2 = (n: number | undefined): string => formatNumber(n, 2);
/** A leading "+" on a positive figure. */
export const signedMoney = (n: number): string => (n > 0 ? `+${money(n)}` : money(n));
/** Exactly 2 decimals and "%", "+" when positive. */
export const signedPercent = (n: number): string => `${n > 0 ? '+' : ''}${formatNumber(n, 2, 2)}%`;

/** A right or a warrant, by its code. */
export const isRightOrWarrant = (code: string): boolean => code.includes('-R') || code.includes('-W');
