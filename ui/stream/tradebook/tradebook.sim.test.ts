import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startSim, DEMO_USER, type RunningSim } from '../../test-support/sim';
import { setApiBaseUrl } from '../../session/api/apiRequest';
import { encryptPassword } from '../../session/crypto/encryptPassword';
import { identityService } from '../../session/identity/identityService';
import { setAccessToken } from '../../session/session/state';
import { CIPHER_PASSPHRASE } from '../../shell/config';
import { tradeBookService } from './service';
import { TradeBookPoller, TradeBookPriceStore } from './TradeBookPoller';
import type { TradeBookPrice, TradeBookTime } from './types';

let sim: RunningSim;

beforeAll(async () => {
  // An evening start: sim has replayed the whole trading day.
  sim = await startSim();
  setApiBaseUrl(sim.apiUrl);
  const login = await identityService.login({
    username: DEMO_USER.username,
    password: encryptPassword(DEMO_USER.password, CIPHER_PASSPHRASE),
  });
  expect(login.success).toBe(true);
  setAccessToken(login.data!.token.accessToken);
}, 60_000);

afterAll(async () => {
  setApiBaseUrl(null);
  await sim?.stop();
});

interface Report<T> {
  loading: boolean;
  message: string;
  data: T | undefined;
}

/** Subscribes and resolves with the reports once `done` holds for the newest one. */
function follow<T>(
  store: { subscribe(code: string, cb: (l: boolean, m: string, d: T | undefined) => void): () => void },
  code: string,
  done: (last: Report<T>, all: Report<T>[]) => boolean,
): Promise<Report<T>[]> {
  return new Promise((resolve) => {
    const all: Report<T>[] = [];
    let remove: (() => void) | undefined;
    let finished = false;
    remove = store.subscribe(code, (loading, message, data) => {
      all.push({ loading, message, data });
      if (!finished && !loading && done(all[all.length - 1], all)) {
        finished = true;
        queueMicrotask(() => remove?.());
        resolve(all);
      }
    });
  });
}

describe('trade book against sim', () => {
  it('the time view merges pages by cursor into the whole day, each minute once, totals from the answer', async () => {
    const cursors: string[] = [];
    const store = new TradeBookPoller((code, cursor) => {
      cursors.push(cursor);
      return tradeBookService.getTradeBookTime(code, cursor);
    }, 20);
    const reports = await follow<TradeBookTime>(store, 'BKNU', (_r, all) => all.filter((x) => !x.loading).length >= 4);
    const book = reports[reports.length - 1].data!;
    const first = reports.find((r) => !r.loading)!.data!;
    expect(first.items.length).toBe(240);
    expect(cursors.slice(0, 2)).toEqual(['', first.items[239].time]);
    expect(book.items.length).toBeGreaterThan(300);
    const times = book.items.map((r) => r.time);
    expect([...times].sort()).toEqual(times);
    expect(new Set(times).size).toBe(times.length);
    expect(book.items.reduce((s, r) => s + r.bid, 0)).toBe(book.totalBid);
    expect(book.items.reduce((s, r) => s + r.offer, 0)).toBe(book.totalOffer);
    expect(reports.every((r) => r.message === '')).toBe(true);
    expect(store.polling('BKNU')).toBe(false);
  });

  it('a stock without trades today gives the empty book and no message; other failures keep the book and say why', async () => {
    const time = new TradeBookPoller((code, cursor) => tradeBookService.getTradeBookTime(code, cursor), 20);
    const [empty] = (await follow<TradeBookTime>(time, 'WNDU', () => true)).filter((r) => !r.loading);
    expect(empty).toEqual({ loading: false, message: '', data: { items: [], totalBid: 0, totalOffer: 0, prePostLot: 0 } });

    const price = new TradeBookPriceStore((code) => tradeBookService.getTradeBookPrice(code), 20);
    const [none] = (await follow<TradeBookPrice>(price, 'WNDU', () => true)).filter((r) => !r.loading);
    expect(none.message).toBe('');
    expect(none.data).toEqual({
      items: [], totalBidLot: 0, totalBidFreq: 0, totalOfferLot: 0, totalOfferFreq: 0, prePostFreq: 0, prePostLot: 0,
    });

    let forced = false;
    const reports = await follow<TradeBookPrice>(price, 'ARSA', (last, all) => {
      if (!forced && last.data) {
        forced = true;
        void sim.control('/force', { path: '/trade-book/trade-book/ARSA/price', status: 500, message: 'Trade book is resting' });
      }
      return all.some((r) => r.message !== '') && last.message === '';
    });
    const failedAt = reports.findIndex((r) => !r.loading && r.message === 'Trade book is resting');
    expect(failedAt).toBeGreaterThan(0);
    const held = reports[failedAt].data!;
    expect(held.items.length).toBeGreaterThan(0);
    expect(held.items.reduce((s, r) => s + r.bidLot, 0)).toBe(held.totalBidLot);
    expect(reports[reports.length - 1].data!.items.length).toBe(held.items.length);
  });
});
