import { formatNumber } from '../../shell/format/number';
import { readDecimal, readInt, readIntAt } from './frame';

export interface OrderBookLevel {
  price: number;
  lot: number;
  freq: number;
  priceFormatted: string;
  lotFormatted: string;
  freqFormatted: string;
}

/** Auction figures: equilibrium price and volume, theoretical best bid and best offer. */
export interface OrderBookTheo {
  price: number;
  volume: number;
  bbPrice: number;
  bbVolume: number;
  boPrice: number;
  boVolume: number;
}

export interface OrderBookSummary {
  open: number;
  high: number;
  low: number;
  prev: number;
  vol: number;
  val: number;
  avg: number;
}

/** One side of the book as a frame sends it: "B" for bids, anything else for offers. */
export interface OrderBookQueue {
  queueType: string;
  totalLot: number;
  totalFreq: number;
  prices: OrderBookLevel[];
}

export interface OrderBookFrame {
  code: string;
  queues: OrderBookQueue[];
  summary: OrderBookSummary | null;
  theo: OrderBookTheo | null;
}

/** The REST snapshot of one code's book. */
export interface OrderBook {
  bids: OrderBookLevel[];
  offers: OrderBookLevel[];
  totalBidLot: number;
  totalBidFreq: number;
  totalOfferLot: number;
  totalOfferFreq: number;
  theo: OrderBookTheo;
  summary: OrderBookSummary;
}

export const EMPTY_ORDER_BOOK: Readonly<OrderBook> = freezeBook(emptyOrderBook());

function freezeBook(book: OrderBook): Readonly<OrderBook> {
  Object.freeze(book.bids);
  Object.freeze(book.offers);
  Object.freeze(book.theo);
  Object.freeze(book.summary);
  return Object.freeze(book);
}

/** A fresh empty book (the frozen `EMPTY_ORDER_BOOK` must not be changed in place). */
export function emptyOrderBook(): OrderBook {
  return {
    bids: [],
    offers: [],
    totalBidLot: 0,
    totalBidFreq: 0,
    totalOfferLot: 0,
    totalOfferFreq: 0,
    theo: { price: 0, volume: 0, bbPrice: 0, bbVolume: 0, boPrice: 0, boVolume: 0 },
    summary: { open: 0, high: 0, low: 0, prev: 0, vol: 0, val: 0, avg: 0 },
  };
}

/**
 * The same text as `formatNumber(n)`, built directly for safe integers (every level a frame sends): no
 * fixed-point text, split or pattern, which made formatting a large share of reading a book frame.
 */
export function levelText(n: number): string {
  if (n >= 0 && n < 1000 && (n | 0) === n) return '' + n;
  if (!Number.isSafeInteger(n)) return formatNumber(n);
  let rest = n < 0 ? -n : n;
  let groups = '';
  while (rest >= 1000) {
    const r = rest % 1000;
    rest = (rest - r) / 1000;
    groups = (r < 10 ? ',00' : r < 100 ? ',0' : ',') + r + groups;
  }
  return (n < 0 ? '-' : '') + rest + groups;
}

export function orderBookLevel(price: number, lot: number, freq: number): OrderBookLevel {
  return {
    price,
    lot,
    freq,
    priceFormatted: levelText(price),
    lotFormatted: levelText(lot),
    freqFormatted: levelText(freq),
  };
}

/** Code of an "order_book" payload (the text before the first "?"); null without "?". */
export function orderBookFrameCode(payload: string): string | null {
  const at = payload.indexOf('?');
  return at < 0 ? null : payload.slice(0, at);
}

function readAll(fields: string[], from: number, count: number, read: (t: string) => number | null): number[] | null {
  const out: number[] = [];
  for (let i = from; i < from + count; i++) {
    const n = read(fields[i]);
    if (n === null) return null;
    out.push(n);
  }
  return out;
}

function parseTheo(f: string[]): OrderBookTheo | null {
  if (f.length < 7) return null;
  const n = readAll(f, 1, 6, readInt);
  if (!n) return null;
  return { price: n[0], volume: n[1], bbPrice: n[2], bbVolume: n[3], boPrice: n[4], boVolume: n[5] };
}

function parseSummary(f: string[]): OrderBookSummary | null {
  if (f.length < 8) return null;
  const n = readAll(f, 1, 7, readDecimal);
  if (!n) return null;
  return { open: n[0], high: n[1], low: n[2], prev: n[3], vol: n[4], val: n[5], avg: n[6] };
}

function parseQueue(f: string[]): OrderBookQueue | null {
  if (f.length < 4) return null;
  const totalLot = readDecimal(f[1]);
  const totalFreq = readDecimal(f[2]);
  if (totalLot === null || totalFreq === null) return null;
  const prices = readLevels(f[3]);
  if (!prices) return null;
  return { queueType: f[0], totalLot, totalFreq, prices };
}

/**
 * "price:lot:freq_price:lot:freq..." scanned in place; empty levels are skipped, text after a third ":"
 * is not read, and a short or unreadable level fails the whole list.
 */
function readLevels(text: string): OrderBookLevel[] | null {
  const prices: OrderBookLevel[] = [];
  const length = text.length;
  let start = 0;
  while (start <= length) {
    let end = text.indexOf('_', start);
    if (end < 0) end = length;
    if (end > start) {
      const a = text.indexOf(':', start);
      if (a < 0 || a >= end) return null;
      const b = text.indexOf(':', a + 1);
      if (b < 0 || b >= end) return null;
      let c = text.indexOf(':', b + 1);
      if (c < 0 || c > end) c = end;
      const price = readIntAt(text, start, a);
      const lot = readIntAt(text, a + 1, b);
      const freq = readIntAt(text, b + 1, c);
      if (price === null || lot === null || freq === null) return null;
      prices.push(orderBookLevel(price, lot, freq));
    }
    start = end + 1;
  }
  return prices;
}

/**
 * "code?line;line;..." with lines of "|"-separated fields: "T" auction figures, "S" the summary, any other
 * first field a queue line. A line that fails is skipped; of several "T" or "S" lines the last wins.
 * Null without "?" or without a code.
 */
export function parseOrderBookFrame(payload: string): OrderBookFrame | null {
  const code = orderBookFrameCode(payload);
  if (!code) return null;
  const frame: OrderBookFrame = { code, queues: [], summary: null, theo: null };
  const length = payload.length;
  let start = code.length + 1;
  while (start < length) {
    let end = payload.indexOf(';', start);
    if (end < 0) end = length;
    const from = start;
    start = end + 1;
    if (end === from) continue;
    const f = payload.slice(from, end).split('|');
    if (f[0] === 'T') {
      const theo = parseTheo(f);
      if (theo) frame.theo = theo;
    } else if (f[0] === 'S') {
      const summary = parseSummary(f);
      if (summary) frame.summary = summary;
    } else {
      const queue = parseQueue(f);
      if (queue) frame.queues.push(queue);
    }
  }
  return frame;
}
