import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ApiResult } from '../../session/api/apiRequest';
import { barWidth, breadthShares, formatIndex, formatIndexOrDash, indexTooltip, shareOf, shareText, signedPercent } from './figures';
import { foreignShares, netLines, flowBar } from './foreign';
import { MARKET_SUMMARY_REFRESH_MS, MarketSummaryStore } from './marketSummaryStore';
import type { ForeignDomesticActivity, MarketSummary } from './types';

describe('index figures', () => {
  it.each([
    [72345678, '7,234.57'],
    [10000, '1.00'],
    [0, '0.00'],
    [-125000, '-12.50'],
    [NaN, '-'],
    [undefined, '-'],
  ])('%s shows as %s', (value, text) => {
    expect(formatIndex(value)).toBe(text);
  });

  it.each([
    [7012.5, '7,012.50'],
    [7012, '7,012.00'],
    [7012.345, '7,012.35'],
  ])('the chart tooltip shows %s as %s', (value, text) => {
    expect(indexTooltip(value)).toBe(text);
  });

  it('summary prices of 0 read "-"', () => {
    expect(formatIndexOrDash(0)).toBe('-');
    expect(formatIndexOrDash(72345678)).toBe('7,234.57');
  });

  it.each([
    [1.234, 5, '+1.23%'],
    [1.236, -5, '-1.24%'],
    [0, 0, '0.00%'],
  ])('changeP %s with change %s reads %s', (p, c, text) => {
    expect(signedPercent(p, c)).toBe(text);
  });
});

describe('shares over totals', () => {
  it.each([
    [50, 200, 25],
    [0, 200, 0],
    [10, 0, undefined],
    [0, 0, undefined],
    [NaN, 10, undefined],
  ])('%s of %s is %s', (part, total, share) => {
    expect(shareOf(part, total)).toBe(share);
    expect(Number.isNaN(barWidth(part, total))).toBe(false);
  });

  it('a share that cannot be told reads "-"', () => {
    expect(shareText(undefined)).toBe('-');
    expect(shareText(12.345)).toBe('12.35%');
  });

  it('the gainers and losers bar has no coloured part when every count is 0', () => {
    expect(breadthShares(0, 0, 0)).toEqual({ loss: 0, unchanged: 0, gain: 0 });
    expect(breadthShares(1, 2, 1)).toEqual({ loss: 50, unchanged: 25, gain: 25 });
  });
});

const flow = (buyVal: number, sellVal: number) => ({ buyVal, sellVal, buyVol: buyVal / 10, sellVol: sellVal / 10, buyFreq: 1, sellFreq: 1 });

function activity(over: Partial<ForeignDomesticActivity> = {}): ForeignDomesticActivity {
  return {
    foreignBuyVal: 0, foreignSellVal: 0, foreignBuyVol: 0, foreignSellVol: 0, foreignBuyFreq: 0, foreignSellFreq: 0,
    domesticBuyVal: 300, domesticSellVal: 100, domesticBuyVol: 30, domesticSellVol: 10, domesticBuyFreq: 3, domesticSellFreq: 1,
    foreignRg: flow(0, 0), foreignNg: flow(20, 0), foreignTn: flow(0, 5), domesticRg: flow(300, 100),
    ...over,
  };
}

describe('foreign and domestic activity', () => {
  it('foreign buy and sell both 0: foreign "-", domestic 100.00 %, an empty bordered foreign bar', () => {
    const shares = foreignShares(activity(), 'all', 'value');
    expect(shareText(shares.foreign)).toBe('-');
    expect(shareText(shares.domestic)).toBe('100.00%');
    expect(flowBar(0, 0)).toEqual({ buy: 0, sell: 0, gap: false, bordered: true });
  });

  it('no figures at all: both shares "-"', () => {
    const empty = activity({ domesticBuyVal: 0, domesticSellVal: 0, domesticRg: flow(0, 0) });
    const shares = foreignShares(empty, 'rg', 'value');
    expect([shareText(shares.foreign), shareText(shares.domestic)]).toEqual(['-', '-']);
  });

  it('the regular board reads the board figures', () => {
    const a = activity({ foreignRg: flow(100, 100) });
    expect(foreignShares(a, 'rg', 'value')).toEqual({ foreign: (200 / 600) * 100, domestic: (400 / 600) * 100 });
  });

  it('a bar with both sides has a gap; shares follow buy and sell', () => {
    expect(flowBar(30, 10)).toEqual({ buy: 75, sell: 25, gap: true, bordered: false });
    expect(flowBar(0, 10)).toEqual({ buy: 0, sell: 100, gap: false, bordered: true });
  });

  it('net lines: one "Regular" line without a side while there is no data; four for all markets', () => {
    expect(netLines(undefined, 'rg', 'value')).toEqual([{ board: 'Regular', side: '', net: 0 }]);
    const lines = netLines(activity({ foreignBuyVal: 20, foreignSellVal: 5 }), 'all', 'value');
    expect(lines.map((l) => `${l.side}:${l.board}:${l.net}`)).toEqual(['Buy:All Market:15', ':Regular:0', 'Buy:Negotiated:20', 'Sell:Cash:-5']);
  });
});

const summary = (totalValue: number): MarketSummary => ({
  totalValue, totalLot: 0, totalFreq: 0, rgValue: 0, rgLot: 0, rgFreq: 0, ngValue: 0, ngLot: 0, ngFreq: 0,
  tnValue: 0, tnLot: 0, tnFreq: 0, gainCount: 0, lossCount: 0, unchangedCount: 0,
});

describe('the market summary store', () => {
  let calls: { resolve: (a: ApiResult<MarketSummary>) => void }[];
  let store: MarketSummaryStore;

  beforeEach(() => {
    vi.useFakeTimers();
    calls = [];
    store = new MarketSummaryStore(() => new Promise((resolve) => calls.push({ resolve })));
  });
  afterEach(() => vi.useRealTimers());

  const answer = async (i: number, a: ApiResult<MarketSummary>) => {
    calls[i].resolve(a);
    await vi.advanceTimersByTimeAsync(0);
  };

  it('polls every 10 s only while listened; a failure keeps the data and the polling', async () => {
    const seen: [boolean, string, number | undefined][] = [];
    const off = store.subscribe((l, e, d) => seen.push([l, e, d?.totalValue]));
    expect(calls).toHaveLength(1);
    await answer(0, { success: true, code: 200, data: summary(5) });
    expect(seen.at(-1)).toEqual([false, '', 5]);

    await vi.advanceTimersByTimeAsync(MARKET_SUMMARY_REFRESH_MS - 1);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(2);
    expect(seen.at(-1)).toEqual([true, '', 5]);
    await answer(1, { success: false, code: 500, message: 'Server busy' });
    expect(seen.at(-1)).toEqual([false, 'Server busy', 5]);

    // A later listener is told at once and starts nothing.
    const late: number[] = [];
    const offLate = store.subscribe((_l, _e, d) => late.push(d?.totalValue ?? -1));
    expect(late).toEqual([5]);
    expect(calls).toHaveLength(2);

    await vi.advanceTimersByTimeAsync(MARKET_SUMMARY_REFRESH_MS);
    expect(calls).toHaveLength(3);
    await answer(2, { success: true, code: 200, data: summary(7) });
    offLate();
    off();
    expect(store.armed).toBe(false);
    await vi.advanceTimersByTimeAsync(MARKET_SUMMARY_REFRESH_MS * 3);
    expect(calls).toHaveLength(3);
  });

  it('a listener that leaves and comes back mid-fetch never doubles the polling', async () => {
    const off = store.subscribe(() => {});
    off();
    store.subscribe(() => {});
    expect(calls).toHaveLength(2);
    // The old fetch answers last-but-one: it is dropped and arms nothing.
    await answer(0, { success: true, code: 200, data: summary(1) });
    expect(store.armed).toBe(false);
    expect(store.data).toBeUndefined();
    await answer(1, { success: true, code: 200, data: summary(2) });
    expect(store.data?.totalValue).toBe(2);
    await vi.advanceTimersByTimeAsync(MARKET_SUMMARY_REFRESH_MS);
    expect(calls).toHaveLength(3);
    await answer(2, { success: true, code: 200, data: summary(3) });
    await vi.advanceTimersByTimeAsync(MARKET_SUMMARY_REFRESH_MS);
    expect(calls).toHaveLength(4);
  });

  it('an answer after the last listener left arms nothing', async () => {
    const off = store.subscribe(() => {});
    off();
    await answer(0, { success: true, code: 200, data: summary(1) });
    expect(store.armed).toBe(false);
    await vi.advanceTimersByTimeAsync(MARKET_SUMMARY_REFRESH_MS * 2);
    expect(calls).toHaveLength(1);
  });
});
