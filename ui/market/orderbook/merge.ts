import { orderBookLevel, type OrderBook, type OrderBookFrame, type OrderBookLevel } from '../../stream/parse/orderBook';

export type BookSide = 'bid' | 'offer';

/** Where a dropped level goes; the console by default. */
export type ResolveLog = (what: 'resolve offer' | 'resolve bid', code: string, price: number) => void;

const consoleLog: ResolveLog = (what, code, price) => console.log(what, code, price);

/** Bids improve downwards in price, offers upwards. */
const isWorse = (side: BookSide, level: number, price: number): boolean => (side === 'bid' ? level < price : level > price);

/**
 * Applies one side's levels in the order sent; returns true when the side's best level was touched
 * (replaced, removed, or newly put first).
 */
function applyLevels(levels: OrderBookLevel[], side: BookSide, incoming: readonly OrderBookLevel[]): boolean {
  let marked = false;
  // Plain loops: this runs for every level of every frame, and the books are short.
  for (let n = 0; n < incoming.length; n++) {
    const next = incoming[n];
    let at = -1;
    for (let i = 0; i < levels.length; i++) {
      if (levels[i].price === next.price) {
        at = i;
        break;
      }
    }
    if (at >= 0) {
      if (next.lot <= 0) levels.splice(at, 1);
      else levels[at] = next;
      if (at === 0) marked = true;
      continue;
    }
    if (next.lot <= 0) continue;
    let worse = -1;
    for (let i = 0; i < levels.length; i++) {
      if (isWorse(side, levels[i].price, next.price)) {
        worse = i;
        break;
      }
    }
    if (worse < 0) {
      levels.push(next);
      if (levels.length === 1) marked = true;
    } else {
      levels.splice(worse, 0, next);
      if (worse === 0) marked = true;
    }
  }
  return marked;
}

/**
 * Drops the untrusted side's best levels while the book is crossed. The marked side is the one that just
 * changed its best price and so is taken as right.
 */
export function resolveWrongData(book: OrderBook, trusted: BookSide, code: string, log: ResolveLog = consoleLog): void {
  if (book.bids.length === 0 || book.offers.length === 0) return;
  if (trusted === 'bid') {
    while (book.offers.length > 0 && book.offers[0].price <= book.bids[0].price) {
      const dropped = book.offers.shift()!;
      log('resolve offer', code, dropped.price);
    }
  } else {
    while (book.bids.length > 0 && book.bids[0].price >= book.offers[0].price) {
      const dropped = book.bids.shift()!;
      log('resolve bid', code, dropped.price);
    }
  }
}

function isEmptyFrame(frame: OrderBookFrame): boolean {
  return frame.queues.length === 0 && !frame.summary && !frame.theo;
}

/**
 * Merges a frame into the book in place. Returns false when the frame was ignored (empty, or no book yet).
 */
export function mergeOrderBookFrame(
  book: OrderBook | undefined,
  frame: OrderBookFrame,
  log: ResolveLog = consoleLog,
): boolean {
  if (!book || isEmptyFrame(frame)) return false;
  if (frame.summary) book.summary = frame.summary;
  if (frame.theo) book.theo = frame.theo;
  let marked: BookSide | null = null;
  for (const queue of frame.queues) {
    const side: BookSide = queue.queueType === 'B' ? 'bid' : 'offer';
    if (side === 'bid') {
      book.totalBidLot = queue.totalLot;
      book.totalBidFreq = queue.totalFreq;
    } else {
      book.totalOfferLot = queue.totalLot;
      book.totalOfferFreq = queue.totalFreq;
    }
    const levels = side === 'bid' ? book.bids : book.offers;
    if (applyLevels(levels, side, queue.prices)) marked = side;
  }
  if (marked) resolveWrongData(book, marked, frame.code, log);
  return true;
}

/** A snapshot's levels with their display texts. */
export function withDisplayTexts(levels: readonly (Partial<OrderBookLevel> | null)[] | null | undefined): OrderBookLevel[] {
  if (!Array.isArray(levels)) return [];
  // A level that is no object reads as an empty one rather than breaking the whole book.
  return levels.map((l) => {
    const level = l && typeof l === 'object' ? l : {};
    return orderBookLevel(Number(level.price) || 0, Number(level.lot) || 0, Number(level.freq) || 0);
  });
}
