import { describe, expect, it } from 'vitest';
import { emptyOrderBook, orderBookLevel, type OrderBook } from '../../stream/parse/orderBook';
import { openOrderLevels } from '../../trading/orders/levels';
import type { Order } from '../../trading/orders/types';
import {
  amendOnDrop,
  createDragToken,
  cumulativeAmounts,
  cumulativeCellClick,
  dragText,
  ladderRows,
  ownCellClick,
  parseDragText,
  priceSteps,
  scrollTarget,
  withTheoRows,
} from './ladder';
import { summaryBarCells } from './summaryBar';

function book(bids: Array<[number, number]>, offers: Array<[number, number]>, theo: Partial<OrderBook['theo']> = {}): OrderBook {
  const b = emptyOrderBook();
  b.bids = bids.map(([p, l]) => orderBookLevel(p, l, 1));
  b.offers = offers.map(([p, l]) => orderBookLevel(p, l, 1));
  b.totalBidLot = bids.reduce((s, [, l]) => s + l, 0);
  b.totalOfferLot = offers.reduce((s, [, l]) => s + l, 0);
  b.theo = { ...b.theo, ...theo };
  return b;
}

describe('ladder price steps', () => {
  it.each([
    ['prev 198, ara 210, arb 190', { prev: 198, ara: 210, arb: 190 }, [210, 208, 206, 204, 202, 200, 199, 198, 197, 196, 195, 194, 193, 192, 191, 190]],
    ['prev on a band bound steps 202 up and 199 down', { prev: 200, ara: 202, arb: 199 }, [202, 200, 199]],
    ['no price record: one row at 0', undefined, [0]],
    ['limits between two steps keep the steps inside them', { prev: 498, ara: 503, arb: 497 }, [500, 498]],
  ])('%s', (_name, price, want) => {
    expect(priceSteps(price)).toEqual(want);
  });
});

describe('theoretical rows', () => {
  const steps = [204, 202, 200, 199, 198];
  it.each([
    ['best bid and best offer: offer first, above the best bid', book([[200, 5]], [[202, 5]]), { bbPrice: 200, boPrice: 202 }, [204, 202, -202, -200, 200, 199, 198]],
    ['both at one price make one row', book([[200, 5]], [[202, 5]]), { bbPrice: 200, boPrice: 200 }, [204, 202, -200, 200, 199, 198]],
    ['no bids but offers: after the last row', book([], [[202, 5]]), { bbPrice: 199 }, [204, 202, 200, 199, 198, -199]],
    ['best bid not a row: at the top', book([[150, 5]], []), { boPrice: 199 }, [-199, 204, 202, 200, 199, 198]],
    ['empty book: at the top', book([], []), { bbPrice: 199 }, [-199, 204, 202, 200, 199, 198]],
    ['both 0: none', book([[200, 5]], []), { bbPrice: 0, boPrice: 0 }, steps],
  ])('%s', (_name, b, theo, want) => {
    b.theo = { ...b.theo, ...theo };
    expect(withTheoRows(steps, b, true)).toEqual(want);
  });

  it('is left out when the status does not show best orders', () => {
    expect(withTheoRows(steps, book([[200, 5]], [], { bbPrice: 199 }), false)).toEqual(steps);
  });

  it('carries the theoretical volumes on their rows and no book levels', () => {
    const b = book([[200, 5]], [[202, 7]], { bbPrice: 200, bbVolume: 11, boPrice: 202, boVolume: 13 });
    const rows = ladderRows(withTheoRows([202, 200], b, true), b, undefined, undefined);
    expect(rows.map((r) => [r.rowPrice, r.theoBidVolume, r.theoOfferVolume, r.bid?.lot, r.offer?.lot])).toEqual([
      [202, 0, 0, undefined, 7],
      [-202, 0, 13, undefined, undefined],
      [-200, 11, 0, undefined, undefined],
      [200, 0, 0, 5, undefined],
    ]);
    expect(scrollTarget(rows.map((r) => r.rowPrice), 200)).toBe(1);
    expect(scrollTarget([202, 200], 200)).toBe(1);
  });

  it('puts the own open orders on their prices, theoretical rows too', () => {
    const orders = [
      { code: 'AAA', type: 'BUY', status: 'OPEN', price: 200, qty: 5, done: 2 },
      { code: 'AAA', type: 'BUY', status: 'SUBMITTED', price: 200, qty: 1, done: 0 },
      { code: 'AAA', type: 'SELL', status: 'MATCHED', price: 202, qty: 1, done: 1 },
    ] as Order[];
    const rows = ladderRows([202, -200, 200], book([], []), openOrderLevels(orders, 'AAA'), undefined);
    expect(rows.map((r) => [r.buy, r.sell])).toEqual([
      [undefined, undefined],
      [{ count: 2, qty: 4 }, undefined],
      [{ count: 2, qty: 4 }, undefined],
    ]);
  });
});

describe('cumulative Haka and Haki', () => {
  it('runs lots and amounts from the best level outwards, with the fees', () => {
    const b = book(
      [
        [1000, 10],
        [995, 20],
      ],
      [
        [1005, 3],
        [1010, 4],
      ],
    );
    const c = cumulativeAmounts(b, { buyFee: 0.0015, sellFee: 0.0025 });
    expect(c.haka.get(1005)).toEqual([3, 3 * 100 * 1005 * 1.0015]);
    expect(c.haka.get(1010)![0]).toBe(7);
    expect(c.haka.get(1010)![1]).toBeCloseTo(3 * 100 * 1005 * 1.0015 + 4 * 100 * 1010 * 1.0015, 6);
    expect(c.haki.get(1000)).toEqual([10, 10 * 100 * 1000 * 0.9975]);
    expect(c.haki.get(995)![0]).toBe(30);
    expect(c.haki.get(995)![1]).toBeCloseTo(10 * 100 * 1000 * 0.9975 + 20 * 100 * 995 * 0.9975, 6);
    // No fees known: plain amounts.
    expect(cumulativeAmounts(b, { buyFee: 0, sellFee: 0 }).haka.get(1005)).toEqual([3, 301500]);
  });
});

describe('arming a row', () => {
  it.each([
    ['idle, preference on: arms', { armed: false, fromCumulative: false, busy: false, doubleClick: true }, 'arm'],
    ['idle, preference off: arms and sends at once', { armed: false, fromCumulative: false, busy: false, doubleClick: false }, 'arm-and-send'],
    ['armed from this cell: sends', { armed: true, fromCumulative: false, busy: false, doubleClick: true }, 'send'],
    ['armed from the Haka cell: arms from this cell', { armed: true, fromCumulative: true, busy: false, doubleClick: true }, 'arm'],
    ['busy: nothing', { armed: true, fromCumulative: false, busy: true, doubleClick: false }, 'none'],
  ])('own-order cell %s', (_name, state, want) => {
    expect(ownCellClick(state)).toBe(want);
  });

  it.each([
    ['with lots: arms, whatever the preference', { armed: false, fromCumulative: false, busy: false, lots: 500 }, 'arm'],
    ['without lots: nothing', { armed: false, fromCumulative: false, busy: false, lots: 0 }, 'none'],
    ['armed from itself: sends', { armed: true, fromCumulative: true, busy: false, lots: 500 }, 'send'],
    ['armed from the own cell: arms from here', { armed: true, fromCumulative: false, busy: false, lots: 500 }, 'arm'],
    ['busy: nothing', { armed: true, fromCumulative: true, busy: true, lots: 500 }, 'none'],
  ])('cumulative cell %s', (_name, state, want) => {
    expect(cumulativeCellClick(state)).toBe(want);
  });
});

describe('drag data', () => {
  it.each([
    ['1500|B', { price: 1500, side: 'BUY' }],
    ['25|S', { price: 25, side: 'SELL' }],
    ['', null],
    ['hello', null],
    ['|B', null],
    ['0|B', null],
    ['abc|B', null],
    ['1500|X', null],
    ['1500|B|x', null],
    [' 1500|B', null],
    ['-5|S', null],
    ['1.5|B', null],
    ['1e3|B', null],
    ['99999999999999999999|B', null],
  ])('%j reads as %j', (text, want) => {
    expect(parseDragText(text)).toEqual(want);
  });

  it('writes what it reads', () => {
    expect(parseDragText(dragText(1500, 'BUY'))).toEqual({ price: 1500, side: 'BUY' });
    expect(dragText(1250, 'SELL')).toBe('1250|S');
  });

  it.each([
    ['buy orders from 1500 onto the buy cell of 1510 amend', '1500|B', 'BUY', 1510, { from: 1500, to: 1510 }],
    ['the same drag onto a sell cell does nothing', '1500|B', 'SELL', 1510, null],
    ['onto their own row does nothing', '1500|B', 'BUY', 1500, null],
    ['onto a theoretical row amends to its price', '1500|S', 'SELL', -1490, { from: 1500, to: 1490 }],
    ['onto the row at price 0 does nothing', '1500|B', 'BUY', 0, null],
    ['text that is not drag data does nothing', 'ALL', 'BUY', 1510, null],
  ] as const)('%s', (_name, text, side, rowPrice, want) => {
    expect(amendOnDrop(parseDragText(text), side, rowPrice)).toEqual(want);
  });

  it('acts only on a drag begun in this ladder, for its stock, with the same text', () => {
    const token = createDragToken();
    expect(token.accept('AAA', '1500|B')).toBeNull();
    token.start('AAA', '1500|B');
    expect(token.accept('BBB', '1500|B')).toBeNull();
    expect(token.accept('AAA', '1490|B')).toBeNull();
    expect(token.accept('AAA', '1500|B')).toEqual({ price: 1500, side: 'BUY' });
    token.end();
    expect(token.accept('AAA', '1500|B')).toBeNull();
  });
});

describe('summary bar', () => {
  it('colours against the previous close and adds the auction figures when shown', () => {
    const b = book([], [], { price: 1010, volume: 12_500 });
    b.summary = { open: 1000, high: 1020, low: 990, prev: 1000, vol: 15_000, val: 2_500_000_000, avg: 0 };
    const cells = summaryBarCells(b, 1005, 1000, true);
    expect(cells.map((c) => [c.label, c.text, c.tone])).toEqual([
      ['Open', '1,000', ''],
      ['High', '1,020', 'up'],
      ['Low', '990', 'down'],
      ['Lot', '15 K', 'up'],
      ['Val', '2.5 B', 'up'],
      ['Avg', '-', ''],
      ['IEP', '1,010', 'up'],
      ['IEV', '12.5 K', ''],
    ]);
    expect(summaryBarCells(b, 1005, 1000, false).map((c) => c.label)).not.toContain('IEP');
  });
});
