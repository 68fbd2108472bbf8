import { flushSync, mount, unmount } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import { tradeBookSeries } from './tradeBookPanel';
import TradeBookPanel from './TradeBookPanel.svelte';

// The chart library needs a real canvas.
vi.mock('../../analytics/chart/lineChart', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../analytics/chart/lineChart')>();
  class FakeChart {
    data: unknown;
    options: unknown;
    constructor(_canvas: unknown, config: { data: unknown; options: unknown }) {
      this.data = config.data;
      this.options = config.options;
    }
    update() {}
    destroy() {}
  }
  return { ...real, Chart: FakeChart };
});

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

});

describe('the trade-book panel', () => {
  it('opens on the chart', () => {
    globalThis.IntersectionObserver ??= class {
      observe() {}
      disconnect() {}
    } as unknown as typeof IntersectionObserver;
    const target = document.body.appendChild(document.createElement('div'));
    const view = mount(TradeBookPanel, { target, props: { company: undefined } });
    flushSync();
    const tabs = [...target.querySelectorAll('[role="tab"]')].map((t) => [t.textContent!.trim(), t.getAttribute('aria-selected')]);
    expect(tabs).toEqual([
      ['Chart', 'true'],
      ['Time', 'false'],
      ['Price', 'false'],
    ]);
    expect(target.querySelector('[data-testid="trade-book-chart"]')).not.toBeNull();
    expect(target.querySelector('[data-testid="trade-book-time"], [data-testid="trade-book-price"]')).toBeNull();
    void unmount(view);
    target.remove();
  });
});
