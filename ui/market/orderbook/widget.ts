import { abbreviateNumber, formatNumber } from '../../shell/format/number';
import type { CompanyPrice, LivePrice } from '../../stream/live/types';
import type { OrderBook, OrderBookLevel, OrderBookSummary, OrderBookTheo } from '../../stream/parse/orderBook';

export type WidgetSize = 'xs' | 'sm' | 'md' | 'lg';
export type Tone = 'up' | 'down' | '';

/** A level is drawn as a full wall at 35 % of its side's total lots. */
export const WALL_SHARE = 0.35;
export const ROW_HEIGHT = 26;

/** Width fraction of a level's wall bar, 0..1 to 4 decimals. */
export function wallOf(lot: number | undefined, totalLot: number): number {
  if (!lot || !totalLot || !Number.isFinite(lot) || !Number.isFinite(totalLot)) return 0;
  const share = Math.min(1, lot / (WALL_SHARE * totalLot));
  return Math.round(share * 10000) / 10000;
}

/**
 * A wall bar drawn as its lot cell's background, sized by this `background-size`: a new width repaints the
 * cell and lays nothing out. A wall of any size shows at least 2 px. Widths go in half-percent steps (under a
 * pixel in a lot cell): every book frame moves the total and with it every share a little, and an unchanged
 * text is not written again, so the cells whose bar did not visibly move are not styled again.
 */
export const wallBackgroundSize = (share: number): string =>
  share > 0 ? `max(2px, ${Math.round(Math.min(1, share) * 200) / 2}%) 100%` : '0 100%';

export const showsFrequency = (size: WidgetSize): boolean => size === 'md' || size === 'lg';

/** The theoretical row: needs a theoretical best bid or offer, and an auction stock or a status that shows best orders. */
export function showsTheoRow(theo: OrderBookTheo | undefined, fca: boolean, showBestOrder: boolean): boolean {
  if (!theo || (!theo.bbPrice && !theo.boPrice)) return false;
  return fca || showBestOrder;
}

export interface BookRow {
  theo: boolean;
  bid: OrderBookLevel | undefined;
  offer: OrderBookLevel | undefined;
  bidWall: number;
  offerWall: number;
}

/** Rows pairing the i-th bid with the i-th offer, the theoretical row first when shown. */
export function bookRows(book: OrderBook | undefined, withTheo: boolean): BookRow[] {
  if (!book) return [];
  const rows: BookRow[] = [];
  if (withTheo) {
    const t = book.theo;
    rows.push({
      theo: true,
      bid: t.bbPrice ? theoLevel(t.bbPrice, t.bbVolume) : undefined,
      offer: t.boPrice ? theoLevel(t.boPrice, t.boVolume) : undefined,
      bidWall: 0,
      offerWall: 0,
    });
  }
  const count = Math.max(book.bids.length, book.offers.length);
  for (let i = 0; i < count; i++) {
    const bid = book.bids[i];
    const offer = book.offers[i];
    rows.push({
      theo: false,
      bid,
      offer,
      bidWall: wallOf(bid?.lot, book.totalBidLot),
      offerWall: wallOf(offer?.lot, book.totalOfferLot),
    });
  }
  return rows;
}

function theoLevel(price: number, lot: number): OrderBookLevel {
  return {
    price,
    lot,
    freq: 0,
    priceFormatted: formatNumber(price),
    lotFormatted: formatNumber(lot),
    freqFormatted: '-',
  };
}

/** Up above the previous close, down below it, nothing when equal or without a previous close. */
export function toneOf(value: number | undefined, prev: number | undefined): Tone {
  if (!value || !prev) return '';
  if (value > prev) return 'up';
  if (value < prev) return 'down';
  return '';
}

export interface IepView {
  price: string;
  /** "(+1.25%)"; "(-)" when there is no previous close to compare with; empty without a price. */
  change: string;
  tone: Tone;
}

/** The equilibrium price with its change against the previous close. */
export function iepView(price: number | undefined, prev: number | undefined): IepView {
  if (!price) return { price: '-', change: '', tone: '' };
  const shown = formatNumber(price);
  // Without a previous close there is nothing to divide by: no percentage rather than Infinity or NaN.
  if (!prev || !Number.isFinite(prev)) return { price: shown, change: '(-)', tone: '' };
  const change = price - prev;
  const percent = (change / prev) * 100;
  const sign = percent > 0 ? '+' : '';
  return { price: shown, change: `(${sign}${percent.toFixed(2)}%)`, tone: change > 0 ? 'up' : change < 0 ? 'down' : '' };
}

export const ievText = (volume: number | undefined): string => (volume ? abbreviateNumber(volume) : '-');

export function showsAuctionBox(isClosed: boolean, fca: boolean, showTheo: boolean): boolean {
  return !isClosed && (fca || showTheo);
}

export interface SummaryCell {
  label: string;
  text: string;
  tone: Tone;
}

/** The three-by-three summary grid. */
export function summaryCells(
  price: CompanyPrice | undefined,
  summary: OrderBookSummary | undefined,
  live: LivePrice | undefined,
): SummaryCell[] {
  if (!price || !summary) {
    const blank = (label: string): SummaryCell => ({ label, text: '', tone: '' });
    return [
      blank('Open'),
      blank('High'),
      blank('Low'),
      blank('Prev'),
      blank('ARA'),
      blank('ARB'),
      { label: 'Lot', text: '-', tone: '' },
      { label: 'Val', text: '-', tone: '' },
      blank('Avg'),
    ];
  }
  const prev = price.prev;
  const priced = (label: string, value: number): SummaryCell => ({
    label,
    text: value ? formatNumber(value) : '-',
    tone: toneOf(value, prev),
  });
  const flowTone = (value: number): Tone => (value ? toneOf(live?.current, prev) : '');
  return [
    priced('Open', summary.open),
    priced('High', summary.high),
    priced('Low', summary.low),
    { label: 'Prev', text: formatNumber(price.prev), tone: '' },
    { label: 'ARA', text: formatNumber(price.ara), tone: '' },
    { label: 'ARB', text: formatNumber(price.arb), tone: '' },
    { label: 'Lot', text: abbreviateNumber(summary.vol), tone: flowTone(summary.vol) },
    { label: 'Val', text: abbreviateNumber(summary.val), tone: flowTone(summary.val) },
    priced('Avg', summary.avg),
  ];
}

export interface PositionBar {
  avg: string;
  avgTone: Tone;
  total: string;
  available: string;
}

/** The holding line; nothing while the user holds none of the stock. */
export function positionBar(
  position: { avgPrice: number; total: number; available: number } | undefined,
  live: LivePrice | undefined,
): PositionBar | undefined {
  if (!position || !(position.total > 0)) return undefined;
  let avgTone: Tone = '';
  if (live?.current) avgTone = position.avgPrice < live.current ? 'up' : 'down';
  return {
    avg: formatNumber(position.avgPrice, 0),
    avgTone,
    total: formatNumber(position.total / 100, 2),
    available: formatNumber(position.available / 100, 2),
  };
}

/** Width of the price columns, from the widest price likely shown. */
export function priceColumnWidth(book: OrderBook | undefined, withFrequency: boolean): string {
  const reference = book?.offers.at(-1)?.price ?? book?.bids[0]?.price ?? 0;
  if (reference >= 100000 || !withFrequency) return '3.5rem';
  if (reference > 10000) return '3rem';
  return '2.7rem';
}

export interface OwnOrderLike {
  status: string;
  type: string;
  price: number;
}

/** Prices where the user has orders that are not final, per side. */
export function ownOrderMarks(
  orders: readonly OwnOrderLike[] | undefined,
  isFinal: (status: string) => boolean,
): { bids: Set<number>; offers: Set<number> } {
  const bids = new Set<number>();
  const offers = new Set<number>();
  for (const o of orders ?? []) {
    if (isFinal(o.status)) continue;
    (o.type === 'BUY' ? bids : offers).add(o.price);
  }
  return { bids, offers };
}

export const footerTotal = (n: number): string => (n ? formatNumber(n) : '');

export interface PriceMenuLabels {
  details: string;
  buy: string;
  sell: string;
  speed: string;
  withdraw?: string;
}

/** Labels of a price's context menu; the theoretical row's read a little differently and offer no withdraw. */
export function priceMenuLabels(price: number, theo: boolean, canWithdraw: boolean): PriceMenuLabels {
  const p = formatNumber(price);
  if (theo) return { details: 'Company Details', buy: `Buy At ${p}`, sell: `Sell At ${p}`, speed: `Speed Order At ${p}` };
  return {
    details: 'Company Details',
    buy: `Buy at ${p}`,
    sell: `Sell at ${p}`,
    speed: `Speed Order at ${p}`,
    ...(canWithdraw ? { withdraw: 'Withdraw Order' } : {}),
  };
}

export const NO_IN_PROGRESS = 'No inprogress trx';
