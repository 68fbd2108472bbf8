/** One minute of the time view (or one point of the buy/sell chart). */
export interface TradeBookTimeRow {
  /** The merge key and the next cursor. */
  time: string;
  /** Buy and sell volume of the minute. */
  bid: number;
  offer: number;
  /** The same as the back end's display texts. */
  bidF: string;
  offerF: string;
}

export interface TradeBookTime {
  /** Oldest first. */
  items: TradeBookTimeRow[];
  totalBid: number;
  totalOffer: number;
  prePostLot: number;
}

export interface TradeBookPriceRow {
  price: number;
  bidLot: number;
  bidFreq: number;
  offerLot: number;
  offerFreq: number;
  /** Pre- and post-trading volumes. */
  prePostLot: number;
  prePostFreq: number;
}

export interface TradeBookPrice {
  items: TradeBookPriceRow[];
  totalBidLot: number;
  totalBidFreq: number;
  totalOfferLot: number;
  totalOfferFreq: number;
  prePostFreq: number;
  prePostLot: number;
}

export const TRADE_BOOK_REFRESH_MS = 10000;

export function emptyTradeBookTime(): TradeBookTime {
  return { items: [], totalBid: 0, totalOffer: 0, prePostLot: 0 };
}

export function emptyTradeBookPrice(): TradeBookPrice {
  return { items: [], totalBidLot: 0, totalBidFreq: 0, totalOfferLot: 0, totalOfferFreq: 0, prePostFreq: 0, prePostLot: 0 };
}

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const record = (v: unknown): Record<string, unknown> | null =>
  v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;

/** The answer as a usable record: rows without a time are left out, missing numbers read 0. */
export function readTradeBookTime(raw: unknown): TradeBookTime {
  const r = record(raw);
  if (!r) return emptyTradeBookTime();
  const items: TradeBookTimeRow[] = [];
  for (const it of Array.isArray(r.items) ? r.items : []) {
    const row = record(it);
    if (!row || typeof row.time !== 'string' || row.time === '') continue;
    items.push({ time: row.time, bid: num(row.bid), offer: num(row.offer), bidF: text(row.bidF), offerF: text(row.offerF) });
  }
  return { items, totalBid: num(r.totalBid), totalOffer: num(r.totalOffer), prePostLot: num(r.prePostLot) };
}

export function readTradeBookPrice(raw: unknown): TradeBookPrice {
  const r = record(raw);
  if (!r) return emptyTradeBookPrice();
  const items: TradeBookPriceRow[] = [];
  for (const it of Array.isArray(r.items) ? r.items : []) {
    const row = record(it);
    if (!row || typeof row.price !== 'number' || !Number.isFinite(row.price)) continue;
    items.push({
      price: row.price,
      bidLot: num(row.bidLot),
      bidFreq: num(row.bidFreq),
      offerLot: num(row.offerLot),
      offerFreq: num(row.offerFreq),
      prePostLot: num(row.prePostLot),
      prePostFreq: num(row.prePostFreq),
    });
  }
  return {
    items,
    totalBidLot: num(r.totalBidLot),
    totalBidFreq: num(r.totalBidFreq),
    totalOfferLot: num(r.totalOfferLot),
    totalOfferFreq: num(r.totalOfferFreq),
    prePostFreq: num(r.prePostFreq),
    prePostLot: num(r.prePostLot),
  };
}

/**
 * A page of the time view merged into the held book: each answered row replaces the held row of the same
 * time or is appended; the totals are the answer's.
 */
export function mergeTradeBookTime(held: TradeBookTime, page: TradeBookTime): TradeBookTime {
  const items = [...held.items];
  const at = new Map<string, number>();
  items.forEach((row, i) => at.set(row.time, i));
  for (const row of page.items) {
    const i = at.get(row.time);
    if (i === undefined) {
      at.set(row.time, items.length);
      items.push(row);
    } else {
      items[i] = row;
    }
  }
  return { items, totalBid: page.totalBid, totalOffer: page.totalOffer, prePostLot: page.prePostLot };
}

/** Buy and sell shares of a bar: buy% truncated, sell% the rest; both 0 without volume. */
export function buySellPercent(bid: number, offer: number): { buy: number; sell: number } {
  const total = bid + offer;
  if (!(total > 0)) return { buy: 0, sell: 0 };
  const buy = Math.trunc((bid / total) * 100);
  return { buy, sell: 100 - buy };
}

/** One side of a row of the day's top stocks. */
export interface TopStockSide {
  code: string;
  /** Current price. */
  curr: number;
  change: number;
  val: number;
  lot: number;
  /** Average price. */
  avg: number;
  freq: number;
}

/** A row of the day's ranking: the bought stock beside the sold one (either may be missing). */
export interface TopStockRow {
  buy?: TopStockSide;
  sell?: TopStockSide;
}

export interface TopStocksQuery {
  /** Page index from "0". */
  p: string;
  s: string;
  tab: 'net' | 'gross' | 'total';
  /** "" every board, "RG", "NG", "TN". */
  market: string;
}
