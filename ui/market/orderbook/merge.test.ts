import { describe, expect, it, vi } from 'vitest';
import { emptyOrderBook, orderBookLevel, parseOrderBookFrame, type OrderBook } from '../../stream/parse/orderBook';
import { mergeOrderBookFrame, resolveWrongData, withDisplayTexts } from './merge';

/** A book from "price:lot" lists, best first. */
function book(bids: string, offers: string): OrderBook {
  const b = emptyOrderBook();
  const read = (text: string) =>
    text
      .split(' ')
      .filter(Boolean)
      .map((p) => {
        const [price, lot] = p.split(':').map(Number);
        return orderBookLevel(price, lot, 1);
      });
  b.bids = read(bids);
  b.offers = read(offers);
  return b;
}

const prices = (b: OrderBook) => ({
  bids: b.bids.map((l) => `${l.price}:${l.lot}`).join(' '),
  offers: b.offers.map((l) => `${l.price}:${l.lot}`).join(' '),
});

const frame = (body: string) => parseOrderBookFrame(`BBCA?${body}`)!;

describe('merging an order-book frame', () => {
  it.each([
    {
      name: 'a bid above the best bid becomes first and drops every offer at or below it',
      bids: '1000:5 995:3',
      offers: '1005:2 1010:4 1015:1',
      body: 'B|20|3|1010:7:1',
      want: { bids: '1010:7 1000:5 995:3', offers: '1015:1' },
      logged: [
        ['resolve offer', 'BBCA', 1005],
        ['resolve offer', 'BBCA', 1010],
      ],
    },
    {
      name: 'lot 0 at a known price removes the level; at an unknown price it is skipped',
      bids: '1000:5 995:3',
      offers: '1005:2',
      body: 'B|5|1|995:0:0_990:0:0',
      want: { bids: '1000:5', offers: '1005:2' },
      logged: [],
    },
    {
      name: 'a new offer worse than every offer is appended and marks nothing',
      bids: '1000:5',
      offers: '1005:2 1010:4',
      body: 'O|9|3|1020:3:1',
      want: { bids: '1000:5', offers: '1005:2 1010:4 1020:3' },
      logged: [],
    },
    {
      name: 'a queue of any type other than "B" changes the offers; an offer at the best bid drops bids',
      bids: '1000:5 995:3',
      offers: '1005:2',
      body: 'X|9|3|995:6:2',
      want: { bids: '', offers: '995:6 1005:2' },
      logged: [
        ['resolve bid', 'BBCA', 1000],
        ['resolve bid', 'BBCA', 995],
      ],
    },
    {
      name: 'a new level goes before the first worse one',
      bids: '1000:5 990:3',
      offers: '1005:2 1015:1',
      body: 'B|9|3|995:4:1;O|5|2|1010:8:2',
      want: { bids: '1000:5 995:4 990:3', offers: '1005:2 1010:8 1015:1' },
      logged: [],
    },
    {
      name: 'replacing the best level marks that side; only the later mark counts',
      bids: '1000:5',
      offers: '1005:2 1010:1',
      body: 'O|9|3|1005:9:2;B|9|3|1005:1:1',
      want: { bids: '1005:1 1000:5', offers: '1010:1' },
      logged: [['resolve offer', 'BBCA', 1005]],
    },
    {
      name: 'the first level of an empty side marks it',
      bids: '',
      offers: '1005:2',
      body: 'B|1|1|1010:1:1',
      want: { bids: '1010:1', offers: '' },
      logged: [['resolve offer', 'BBCA', 1005]],
    },
    {
      name: 'with the other side empty nothing is resolved',
      bids: '1000:5',
      offers: '',
      body: 'B|1|1|1010:1:1',
      want: { bids: '1010:1 1000:5', offers: '' },
      logged: [],
    },
  ])('$name', ({ bids, offers, body, want, logged }) => {
    const b = book(bids, offers);
    const log = vi.fn();
    expect(mergeOrderBookFrame(b, frame(body), log)).toBe(true);
    expect(prices(b)).toEqual(want);
    expect(log.mock.calls).toEqual(logged);
  });

  it('a frame of totals only replaces the totals and counts as merged', () => {
    const b = book('1000:5', '1005:2');
    expect(mergeOrderBookFrame(b, frame('B|77|8|;O|66|5|'))).toBe(true);
    expect([b.totalBidLot, b.totalBidFreq, b.totalOfferLot, b.totalOfferFreq]).toEqual([77, 8, 66, 5]);
    expect(prices(b)).toEqual({ bids: '1000:5', offers: '1005:2' });
  });

  it('summary and auction figures replace the old ones', () => {
    const b = book('1000:5', '1005:2');
    mergeOrderBookFrame(b, frame('T|1000|50|995|10|1005|20;S|990|1010|985|980|1200|120000|1001'));
    expect(b.theo).toEqual({ price: 1000, volume: 50, bbPrice: 995, bbVolume: 10, boPrice: 1005, boVolume: 20 });
    expect(b.summary).toEqual({ open: 990, high: 1010, low: 985, prev: 980, vol: 1200, val: 120000, avg: 1001 });
  });

  it('an empty frame, or one before any book, is ignored', () => {
    const b = book('1000:5', '');
    expect(mergeOrderBookFrame(b, frame(''))).toBe(false);
    expect(mergeOrderBookFrame(undefined, frame('B|1|1|1000:1:1'))).toBe(false);
  });

  it('resolving keeps an uncrossed book as it is', () => {
    const b = book('1000:5', '1005:2');
    const log = vi.fn();
    resolveWrongData(b, 'bid', 'BBCA', log);
    resolveWrongData(b, 'offer', 'BBCA', log);
    expect(prices(b)).toEqual({ bids: '1000:5', offers: '1005:2' });
    expect(log).not.toHaveBeenCalled();
  });
});

describe('snapshot levels', () => {
  it('reads a level that is no object as an empty one', () => {
    const levels = withDisplayTexts([null, { price: 1000, lot: 5, freq: 2 }, 'x' as never]);
    expect(levels.map((l) => [l.price, l.lot])).toEqual([
      [0, 0],
      [1000, 5],
      [0, 0],
    ]);
  });
});
