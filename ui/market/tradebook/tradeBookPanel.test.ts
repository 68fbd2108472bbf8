import { describe, expect, it } from 'vitest';
import { TRADE_BOOK_TABS, tradeBookSeries } from './tradeBookPanel';

describe('trade-book chart series', () => {
  it('takes the minutes as labels and the bid and offer volumes as the two series', () => {
    const series = tradeBookSeries({
      items: [
        { time: '09:00', bid: 10, offer: 4, bidF: '', offerF: '' },
        { time: '09:01', bid: 0, offer: 7, bidF: '', offerF: '' },
      ],
      totalBid: 10,
      totalOffer: 11,
      prePostLot: 0,
    });
    expect(series).toEqual({ labels: ['09:00', '09:01'], bid: [10, 0], offer: [4, 7], empty: false });
  });

  it.each([
    ['no record', undefined],
    ['no minutes', { items: [], totalBid: 0, totalOffer: 0, prePostLot: 0 }],
    ['minutes that are no list', { items: 'x', totalBid: 0, totalOffer: 0, prePostLot: 0 }],
  ])('is empty with %s', (_name, data) => {
    expect(tradeBookSeries(data as never).empty).toBe(true);
  });

  it('reads a value that is no number as 0', () => {
    expect(tradeBookSeries({ items: [{ time: 't', bid: 'x', offer: null }], totalBid: 0, totalOffer: 0, prePostLot: 0 } as never).bid).toEqual([0]);
  });

  it('opens on the chart', () => {
    expect(TRADE_BOOK_TABS.map((t) => t.label)).toEqual(['Chart', 'Time', 'Price']);
  });
});
