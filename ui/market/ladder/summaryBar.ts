import { abbreviateNumber, formatNumber } from '../../shell/format/number';
import type { Company } from '../../stream/live/types';
import type { OrderBook } from '../../stream/parse/orderBook';
import { toneOf, type Tone } from '../orderbook/widget';

export interface SummaryBarCell {
  label: string;
  text: string;
  tone: Tone;
}

/** The one-line summary above the ladder; IEP and IEV only when `auction` says they are shown. */
export function summaryBarCells(
  ob: OrderBook | undefined,
  currPrice: number | undefined,
  prevPrice: number | undefined,
  auction: boolean,
): SummaryBarCell[] {
  const s = ob?.summary;
  const priced = (label: string, v: number | undefined): SummaryBarCell => ({
    label,
    text: v ? formatNumber(v) : '-',
    tone: toneOf(v, prevPrice),
  });
  const byLive = (label: string, v: number | undefined): SummaryBarCell => ({
    label,
    text: v ? abbreviateNumber(v) : '-',
    tone: v ? toneOf(currPrice, prevPrice) : '',
  });
  const cells = [
    priced('Open', s?.open),
    priced('High', s?.high),
    priced('Low', s?.low),
    byLive('Lot', s?.vol),
    byLive('Val', s?.val),
    priced('Avg', s?.avg),
  ];
  if (auction) {
    cells.push(priced('IEP', ob?.theo.price));
    cells.push({ label: 'IEV', text: ob?.theo.volume ? abbreviateNumber(ob.theo.volume) : '-', tone: '' });
  }
  return cells;
}

export const auctionShown = (company: Company | undefined, isClosed: boolean, showTheo: boolean): boolean =>
  !isClosed && (!!company?.fca || showTheo);
