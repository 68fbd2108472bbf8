import { formatNumber } from '../../shell/format/number';
import { readDecimalAt, readIntAt } from './frame';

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

/**
 * Field bounds of the line being read, as `split('|')` would cut it: field i is text[starts[i], ends[i]).
 * Shared between lines (nothing else runs while a frame is read), so a line costs no field strings.
 */
const starts: number[] = [];
const ends: number[] = [];

/** Cuts text[from, to) at "|"; returns the number of fields. */
function cutFields(text: string, from: number, to: number): number {
  let count = 0;
  let at = from;
  for (;;) {
    let bar = text.indexOf('|', at);
    if (bar < 0 || bar > to) bar = to;
    starts[count] = at;
    ends[count] = bar;
    count++;
    if (bar === to) return count;
    at = bar + 1;
  }
}

function parseTheo(text: string, count: number): OrderBookTheo | null {
  if (count < 7) return null;
  const price = readIntAt(text, starts[1], ends[1]);
  const volume = readIntAt(text, starts[2], ends[2]);
  const bbPrice = readIntAt(text, starts[3], ends[3]);
  const bbVolume = readIntAt(text, starts[4], ends[4]);
  const boPrice = readIntAt(text, starts[5], ends[5]);
  const boVolume = readIntAt(text, starts[6], ends[6]);
  if (price === null || volume === null || bbPrice === null || bbVolume === null || boPrice === null || boVolume === null) {
    return null;
  }
  return { price, volume, bbPrice, bbVolume, boPrice, boVolume };
}

function parseSummary(text: string, count: number): OrderBookSummary | null {
  if (count < 8) return null;
  const open = readDecimalAt(text, starts[1], ends[1]);
  const high = readDecimalAt(text, starts[2], ends[2]);
  const low = readDecimalAt(text, starts[3], ends[3]);
  const prev = readDecimalAt(text, starts[4], ends[4]);
  const vol = readDecimalAt(text, starts[5], ends[5]);
  const val = readDecimalAt(text, starts[6], ends[6]);
  const avg = readDecimalAt(text, starts[7], ends[7]);
  if (open === null || high === null || low === null || prev === null || vol === null || val === null || avg === null) {
    return null;
  }
  return { open, high, low, prev, vol, val, avg };
}

function parseQueue(text: string, count: number): OrderBookQueue | null {
  if (count < 4) return null;
  const totalLot = readDecimalAt(text, starts[1], ends[1]);
  const totalFreq = readDecimalAt(text, starts[2], ends[2]);
  if (totalLot === null || totalFreq === null) return null;
  const prices = readLevels(text, starts[3], ends[3]);
  if (!prices) return null;
  return { queueType: text.slice(starts[0], ends[0]), totalLot, totalFreq, prices };
}

/**
 * text[from, to) as "price:lot:freq_price:lot:freq...", scanned in place; empty levels are skipped, text
 * after a third ":" is not read, and a short or unreadable level fails the whole list.
 */
function readLevels(text: string, from: number, to: number): OrderBookLevel[] | null {
  const prices: OrderBookLevel[] = [];
  let start = from;
  while (start <= to) {
    let end = text.indexOf('_', start);
    if (end < 0 || end > to) end = to;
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

/** The line's first field is exactly the one letter `code`. */
const isKind = (text: string, code: number): boolean => ends[0] - starts[0] === 1 && text.charCodeAt(starts[0]) === code;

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
    const count = cutFields(payload, from, end);
    if (isKind(payload, 84)) {
      // "T"
      const theo = parseTheo(payload, count);
      if (theo) frame.theo = theo;
    } else if (isKind(payload, 83)) {
      // "S"
      const summary = parseSummary(payload, count);
      if (summary) frame.summary = summary;
    } else {
      const queue = parseQueue(payload, count);
      if (queue) frame.queues.push(queue);
    }
  }
  return frame;
}
