import { tickSize } from '../../shell/format/tickSize';
import type { OrderBook, OrderBookLevel, OrderBookTheo } from '../../stream/parse/orderBook';
import type { OpenOrderLevels, OrderLevel } from '../../trading/orders/levels';
import { wallOf } from '../orderbook/widget';

export const LADDER_ROW_HEIGHT = 26;
/** Price records are small; this only stops a malformed one (ARA far above ARB) from building a huge list. */
const MAX_STEPS = 5000;

export type LadderSide = 'BUY' | 'SELL';

/** Every price step from ARA down to ARB, through the previous close. */
export function priceSteps(price: { prev?: number; ara?: number; arb?: number } | undefined): number[] {
  const prev = num(price?.prev);
  const ara = num(price?.ara);
  const arb = num(price?.arb);
  const up: number[] = [];
  for (let p = prev + tickSize(prev, true); p <= ara && up.length < MAX_STEPS; p += tickSize(p, true)) up.push(p);
  const down: number[] = [];
  for (let p = prev - tickSize(prev, false); p >= arb && p > 0 && down.length < MAX_STEPS; p -= tickSize(p, false))
    down.push(p);
  return [...up.reverse(), prev, ...down];
}

/** The theoretical rows (negative prices) set into the price steps just above the best bid's row. */
export function withTheoRows(steps: number[], book: OrderBook | undefined, show: boolean): number[] {
  const t = book?.theo;
  if (!show || !t || (!t.bbPrice && !t.boPrice)) return steps;
  const entries: number[] = [];
  if (t.boPrice && t.boPrice !== t.bbPrice) entries.push(-t.boPrice);
  if (t.bbPrice) entries.push(-t.bbPrice);
  const bids = book?.bids ?? [];
  const offers = book?.offers ?? [];
  let at = 0;
  if (bids.length) {
    const i = steps.indexOf(bids[0].price);
    at = i >= 0 ? i : 0;
  } else if (offers.length) {
    at = steps.length;
  }
  return [...steps.slice(0, at), ...entries, ...steps.slice(at)];
}

export interface LadderRow {
  rowPrice: number;
  price: number;
  theo: boolean;
  bid?: OrderBookLevel;
  offer?: OrderBookLevel;
  /** Lots shown in the bid / offer lot cell of a theoretical row. */
  theoBidVolume: number;
  theoOfferVolume: number;
  buy?: OrderLevel;
  sell?: OrderLevel;
  haka?: [number, number];
  haki?: [number, number];
  bidP: number;
  offerP: number;
}

export interface Cumulative {
  haka: Map<number, [number, number]>;
  haki: Map<number, [number, number]>;
}

export function ladderRows(
  prices: number[],
  book: OrderBook | undefined,
  levels: OpenOrderLevels | undefined,
  cumulative: Cumulative | undefined,
): LadderRow[] {
  const bids = new Map<number, OrderBookLevel>();
  const offers = new Map<number, OrderBookLevel>();
  for (const l of book?.bids ?? []) bids.set(l.price, l);
  for (const l of book?.offers ?? []) offers.set(l.price, l);
  const theo: OrderBookTheo | undefined = book?.theo;
  return prices.map((rowPrice) => {
    const isTheo = rowPrice < 0;
    const price = Math.abs(rowPrice);
    const bid = isTheo ? undefined : bids.get(price);
    const offer = isTheo ? undefined : offers.get(price);
    return {
      rowPrice,
      price,
      theo: isTheo,
      bid,
      offer,
      theoBidVolume: isTheo && theo && theo.bbPrice === price ? num(theo.bbVolume) : 0,
      theoOfferVolume: isTheo && theo && theo.boPrice === price ? num(theo.boVolume) : 0,
      buy: levels?.buy.items[price],
      sell: levels?.sell.items[price],
      haka: isTheo ? undefined : cumulative?.haka.get(price),
      haki: isTheo ? undefined : cumulative?.haki.get(price),
      bidP: wallOf(bid?.lot, book?.totalBidLot ?? 0),
      offerP: wallOf(offer?.lot, book?.totalOfferLot ?? 0),
    };
  });
}

/**
 * Running lots and amounts from the best level outwards: buying the offers costs the buy fee on top, selling
 * into the bids leaves the sell fee out.
 */
export function cumulativeAmounts(book: OrderBook | undefined, fees: { buyFee: number; sellFee: number }): Cumulative {
  const run = (levels: OrderBookLevel[] | undefined, factor: number) => {
    const out = new Map<number, [number, number]>();
    let lots = 0;
    let amount = 0;
    for (const l of levels ?? []) {
      lots += l.lot;
      amount += l.lot * 100 * l.price * factor;
      out.set(l.price, [lots, amount]);
    }
    return out;
  };
  return { haka: run(book?.offers, 1 + num(fees.buyFee)), haki: run(book?.bids, 1 - num(fees.sellFee)) };
}

/** Row the list first shows: the first theoretical row, else the current price's. */
export function scrollTarget(prices: number[], current: number | undefined): number {
  const theo = prices.findIndex((p) => p < 0);
  if (theo >= 0) return theo;
  return current ? prices.indexOf(current) : -1;
}

export function priceColumnWidth(ara: number | undefined): string {
  const a = num(ara);
  return a >= 100_000 ? '4.6rem' : a > 10_000 ? '4.2rem' : '3.8rem';
}

// ---- the own-order cells: arming and sending

export type CellClick = 'arm' | 'arm-and-send' | 'send' | 'none';

/**
 * What a click on a side's own-order cell does: an idle cell arms (and sends at once when the preference
 * asks for no second click); the armed cell sends; a busy one does nothing.
 */
export function ownCellClick(s: { armed: boolean; fromCumulative: boolean; busy: boolean; doubleClick: boolean }): CellClick {
  if (s.busy) return 'none';
  if (s.armed && !s.fromCumulative) return 'send';
  return s.doubleClick ? 'arm' : 'arm-and-send';
}

/** A cumulative (Haka/Haki) cell always arms first, and only when it has lots. */
export function cumulativeCellClick(s: { armed: boolean; fromCumulative: boolean; busy: boolean; lots: number }): CellClick {
  if (s.busy) return 'none';
  if (s.armed && s.fromCumulative) return 'send';
  return s.lots > 0 ? 'arm' : 'none';
}

// ---- drag to amend, drop to withdraw

export interface DragData {
  price: number;
  side: LadderSide;
}

/** The "text/plain" data of an own-order cell being dragged: "<price>|B" or "<price>|S". */
export const dragText = (price: number, side: LadderSide): string => `${price}|${side === 'BUY' ? 'B' : 'S'}`;

/**
 * Reads drag data strictly: a positive whole price, "|" and "B" or "S", nothing else. Anything other (text
 * dragged from another page or field) is not ours, and reading it loosely would turn it into a request.
 */
export function parseDragText(text: string | null | undefined): DragData | null {
  const m = /^([1-9]\d{0,11})\|([BS])$/.exec(String(text ?? ''));
  if (!m) return null;
  const price = Number(m[1]);
  if (!Number.isSafeInteger(price)) return null;
  return { price, side: m[2] === 'B' ? 'BUY' : 'SELL' };
}

/** A drop on a row's own-order cell of `side`: the amendment, or nothing (other side, same row, no price). */
export function amendOnDrop(data: DragData | null, side: LadderSide, rowPrice: number): { from: number; to: number } | null {
  if (!data || data.side !== side) return null;
  const to = Math.abs(rowPrice);
  if (!to || data.price === to) return null;
  return { from: data.price, to };
}

/**
 * Knows which drags this ladder started. The data of a drop can come from anywhere (another ladder, another
 * window, a text selection); only a drag begun here, carrying its stock and the same text, may act.
 */
export function createDragToken() {
  let current: { code: string; text: string } | null = null;
  return {
    start(code: string, text: string) {
      current = { code, text };
    },
    end() {
      current = null;
    },
    /** The drag data when this drop belongs to the drag begun here for `code`; null otherwise. */
    accept(code: string, text: string): DragData | null {
      if (!current || current.code !== code || current.text !== text) return null;
      return parseDragText(text);
    },
  };
}

const num = (v: number | undefined | null): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
