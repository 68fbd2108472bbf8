import { describe, expect, it } from 'vitest';
import { emptyOrderBook, orderBookLevel } from '../../stream/parse/orderBook';
import type { CompanyPrice } from '../../stream/live/types';
import {
  bookRows,
  iepView,
  ievText,
  ownOrderMarks,
  positionBar,
  priceColumnWidth,
  priceMenuLabels,
  showsAuctionBox,
  showsTheoRow,
  summaryCells,
  toneOf,
  wallBackgroundSize,
  wallOf,
} from './widget';

const theo = (bb: number, bo: number) => ({ price: 0, volume: 0, bbPrice: bb, bbVolume: 1, boPrice: bo, boVolume: 2 });

describe('order-book widget rules', () => {
  it.each([
    [10, 1000, 0.0286],
    [500, 1000, 1],
    [350, 1000, 1],
    [0, 1000, 0],
    [undefined, 1000, 0],
    [10, 0, 0],
  ])('wall of %s lots on a side of %s is %s', (lot, total, want) => {
    expect(wallOf(lot, total)).toBe(want);
  });

  it.each([
    [0, '0 100%'],
    [0.0001, 'max(2px, 0%) 100%'],
    // Shares within a quarter percent of each other draw the same bar, so the cell is not styled again.
    [0.1226, 'max(2px, 12.5%) 100%'],
    [0.1274, 'max(2px, 12.5%) 100%'],
    [0.1276, 'max(2px, 13%) 100%'],
    [1, 'max(2px, 100%) 100%'],
  ])('a wall of share %s is drawn %s wide', (share, want) => {
    expect(wallBackgroundSize(share)).toBe(want);
  });

  it.each([
    [theo(0, 0), true, true, false],
    [theo(995, 0), true, false, true],
    [theo(0, 1005), false, true, true],
    [theo(995, 1005), false, false, false],
    [undefined, true, true, false],
  ])('theoretical row for %o, fca %s, best orders %s: %s', (t, fca, best, want) => {
    expect(showsTheoRow(t, fca, best)).toBe(want);
  });

  it('pairs bids and offers by position, the theoretical row first', () => {
    const b = emptyOrderBook();
    b.bids = [orderBookLevel(1000, 10, 1), orderBookLevel(995, 20, 2)];
    b.offers = [orderBookLevel(1005, 500, 3)];
    b.totalBidLot = 1000;
    b.totalOfferLot = 1000;
    b.theo = theo(995, 1005);
    const rows = bookRows(b, true);
    expect(rows).toHaveLength(3);
    expect(rows[0]).toMatchObject({ theo: true, bid: { price: 995, lot: 1, freqFormatted: '-' }, offer: { price: 1005 } });
    expect(rows[1]).toMatchObject({ theo: false, bidWall: 0.0286, offerWall: 1 });
    expect(rows[2]).toMatchObject({ bid: { price: 995 }, offer: undefined, offerWall: 0 });
    expect(bookRows(b, false)).toHaveLength(2);
  });

  it.each([
    [1000, 980, { price: '1,000', change: '(+2.04%)', tone: 'up' }],
    [960, 980, { price: '960', change: '(-2.04%)', tone: 'down' }],
    [980, 980, { price: '980', change: '(0.00%)', tone: '' }],
    [0, 980, { price: '-', change: '', tone: '' }],
    // No previous close: no percentage, never Infinity or NaN.
    [1000, 0, { price: '1,000', change: '(-)', tone: '' }],
  ])('IEP %s against previous close %s', (price, prev, want) => {
    expect(iepView(price, prev)).toEqual(want);
  });

  it('IEV, auction box and price tone', () => {
    expect([ievText(0), ievText(1500)]).toEqual(['-', '1.5 K']);
    expect([showsAuctionBox(true, true, true), showsAuctionBox(false, false, true), showsAuctionBox(false, false, false)]).toEqual([
      false,
      true,
      false,
    ]);
    expect([toneOf(1010, 1000), toneOf(990, 1000), toneOf(1000, 1000), toneOf(1000, 0)]).toEqual(['up', 'down', '', '']);
  });

  it('summary grid: blank until price and summary exist, then coloured figures', () => {
    const blank = summaryCells(undefined, undefined, undefined);
    expect(blank.map((c) => c.text)).toEqual(['', '', '', '', '', '', '-', '-', '']);
    const price = { prev: 1000, ara: 1250, arb: 850 } as CompanyPrice;
    const s = { open: 1010, high: 1020, low: 990, prev: 1000, vol: 12000, val: 0, avg: 0 };
    const cells = summaryCells(price, s, { current: 990 } as never);
    expect(cells.map((c) => [c.label, c.text, c.tone])).toEqual([
      ['Open', '1,010', 'up'],
      ['High', '1,020', 'up'],
      ['Low', '990', 'down'],
      ['Prev', '1,000', ''],
      ['ARA', '1,250', ''],
      ['ARB', '850', ''],
      ['Lot', '12 K', 'down'],
      ['Val', '0', ''],
      ['Avg', '-', ''],
    ]);
    expect(summaryCells(price, s, undefined)[6].tone).toBe('');
  });

  it('position bar in lots, average coloured against the live price', () => {
    expect(positionBar(undefined, undefined)).toBeUndefined();
    expect(positionBar({ avgPrice: 950.4, total: 0, available: 0 }, undefined)).toBeUndefined();
    expect(positionBar({ avgPrice: 950.4, total: 1500, available: 250 }, { current: 1000 } as never)).toEqual({
      avg: '950',
      avgTone: 'up',
      total: '15',
      available: '2.5',
    });
    expect(positionBar({ avgPrice: 1000, total: 100, available: 100 }, { current: 1000 } as never)!.avgTone).toBe('down');
    expect(positionBar({ avgPrice: 1000, total: 100, available: 100 }, undefined)!.avgTone).toBe('');
  });

  it('price column width follows the widest likely price', () => {
    const b = emptyOrderBook();
    expect(priceColumnWidth(b, true)).toBe('2.7rem');
    expect(priceColumnWidth(b, false)).toBe('3.5rem');
    b.bids = [orderBookLevel(12000, 1, 1)];
    expect(priceColumnWidth(b, true)).toBe('3rem');
    b.offers = [orderBookLevel(99000, 1, 1), orderBookLevel(100000, 1, 1)];
    expect(priceColumnWidth(b, true)).toBe('3.5rem');
  });

  it('own orders mark prices per side unless final; menu labels', () => {
    const marks = ownOrderMarks(
      [
        { status: 'OPEN', type: 'BUY', price: 1000 },
        { status: 'MATCHED', type: 'BUY', price: 995 },
        { status: 'SUBMITTED', type: 'SELL', price: 1010 },
      ],
      (s) => s === 'MATCHED',
    );
    expect([[...marks.bids], [...marks.offers]]).toEqual([[1000], [1010]]);
    expect(priceMenuLabels(1500, false, true)).toEqual({
      details: 'Company Details',
      buy: 'Buy at 1,500',
      sell: 'Sell at 1,500',
      speed: 'Speed Order at 1,500',
      withdraw: 'Withdraw Order',
    });
    expect(priceMenuLabels(1500, true, true)).toEqual({
      details: 'Company Details',
      buy: 'Buy At 1,500',
      sell: 'Sell At 1,500',
      speed: 'Speed Order At 1,500',
    });
  });
});
