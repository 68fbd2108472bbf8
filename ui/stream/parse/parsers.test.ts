import { describe, expect, it } from 'vitest';
import { splitFrame } from './frame';
import { EMPTY_ORDER_BOOK, emptyOrderBook, parseOrderBookFrame } from './orderBook';
import { parsePriceFrame } from './price';
import { parseStatusFrame } from './status';
import { parseTradeFrame } from './trade';
import { parseBalanceFrame, parseOrderFrame, parseStockFrame } from './tradeFrames';

describe('splitFrame', () => {
  it.each([
    ['price$A|1', { type: 'price', payload: 'A|1' }],
    ['price$A|1$ignored$too', { type: 'price', payload: 'A|1' }],
    ['BC$', { type: 'BC', payload: '' }],
    ['no dollar', null],
    ['$payload', null],
    ['', null],
  ])('%j', (text, expected) => expect(splitFrame(text)).toEqual(expected));
});

describe('parsePriceFrame', () => {
  it('computes the change and a positive percentage', () => {
    const p = parsePriceFrame('BBCA|4500|4600|4550|4610|4490')!;
    expect(p).toMatchObject({ code: 'BBCA', current: 4500, change: -100, open: 4550, high: 4610, low: 4490 });
    expect(p.changeP).toBeCloseTo(2.1739, 3);
  });

  it.each([
    ['prev 0', 'X|100|0|1|1|1', 0],
    ['prev negative', 'X|100|-5|1|1|1', 0],
    ['decimals', 'COMPOSITE|7100.5|7000|7000|7200|6990', 1.4357],
    ['extra fields', 'X|110|100|1|1|1|9|9', 10],
  ])('%s', (_name, payload, changeP) => expect(parsePriceFrame(payload)!.changeP).toBeCloseTo(changeP, 3));

  it.each([['X|1|2|3|4'], ['|1|2|3|4|5'], ['X|a|2|3|4|5'], ['X||2|3|4|5'], ['X|1|2|3|4|Infinity'], ['']])('ignores %j', (payload) =>
    expect(parsePriceFrame(payload)).toBeNull(),
  );
});

describe('parseTradeFrame', () => {
  it('keeps all but the id as text', () => {
    expect(parseTradeFrame('17|BBRI|B|09:01:02|10|4,500|+|1.25')).toEqual({
      id: 17, code: 'BBRI', action: 'B', time: '09:01:02', lot: '10', price: '4,500', changeSymbol: '+', changeP: '1.25',
    });
  });
  it.each([['1|A|B|t|1|2|+'], ['x|A|B|t|1|2|+|1'], ['1.5|A|B|t|1|2|+|1']])('ignores %j', (p) => expect(parseTradeFrame(p)).toBeNull());
});

describe('parseStatusFrame', () => {
  it.each([
    ['TRADE|3|2', { current: 3, prev: 2 }],
    ['|0|7|x', { current: 0, prev: 7 }],
    ['TRADE|3', null],
    ['TRADE|a|2', null],
  ])('%j', (payload, expected) => expect(parseStatusFrame(payload)).toEqual(expected));
});

describe('parseOrderBookFrame', () => {
  it('keeps good lines in order and skips failing ones', () => {
    const f = parseOrderBookFrame('BBCA?S|4500|4600|4400|4550|1200|5400000|4520.5;B|300|7|4500:100:3_4490:200:4;O|5');
    expect(f).not.toBeNull();
    expect(f!.code).toBe('BBCA');
    expect(f!.summary).toEqual({ open: 4500, high: 4600, low: 4400, prev: 4550, vol: 1200, val: 5400000, avg: 4520.5 });
    expect(f!.theo).toBeNull();
    expect(f!.queues).toHaveLength(1);
    expect(f!.queues[0]).toMatchObject({ queueType: 'B', totalLot: 300, totalFreq: 7 });
    expect(f!.queues[0].prices).toEqual([
      { price: 4500, lot: 100, freq: 3, priceFormatted: '4,500', lotFormatted: '100', freqFormatted: '3' },
      { price: 4490, lot: 200, freq: 4, priceFormatted: '4,490', lotFormatted: '200', freqFormatted: '4' },
    ]);
  });

  it('reads the auction line; the last "T" and "S" win', () => {
    const f = parseOrderBookFrame('X?T|1|2|3|4|5|6;T|10|20|30|40|50|60;S|1|1|1|1|1|1|1;S|2|2|2|2|2|2|2')!;
    expect(f.theo).toEqual({ price: 10, volume: 20, bbPrice: 30, bbVolume: 40, boPrice: 50, boVolume: 60 });
    expect(f.summary!.open).toBe(2);
  });

  it.each([
    ['empty levels are skipped', 'X?O|5|1|_1000:5:1__', [{ type: 'O', levels: 1 }]],
    ['a line with no levels at all', 'X?B|0|0|', [{ type: 'B', levels: 0 }]],
    ['a short level drops its whole line', 'X?B|5|1|1000:5:1_995:3;O|2|1|1005:2:1', [{ type: 'O', levels: 1 }]],
    ['a non-number level drops its line', 'X?B|5|1|10a0:5:1', []],
    ['short "T" and "S" lines are skipped', 'X?T|1|2|3;S|1|2', []],
    ['empty lines', 'X?;;', []],
  ])('%s', (_name, payload, expected) => {
    const f = parseOrderBookFrame(payload)!;
    expect(f.queues.map((q) => ({ type: q.queueType, levels: q.prices.length }))).toEqual(expected);
  });

  it.each([['BBCA|B|1|1|1:1:1'], ['?B|1|1|1:1:1'], ['']])('ignores %j', (p) => expect(parseOrderBookFrame(p)).toBeNull());

  it('the empty book is frozen and its fresh copies are not', () => {
    expect(Object.isFrozen(EMPTY_ORDER_BOOK.summary)).toBe(true);
    const copy = emptyOrderBook();
    copy.bids.push(EMPTY_ORDER_BOOK.bids[0]!);
    expect(EMPTY_ORDER_BOOK.bids).toHaveLength(0);
    expect(copy).toMatchObject({ totalBidLot: 0, theo: { bbVolume: 0 }, summary: { avg: 0 } });
  });
});

describe('trade connection frames', () => {
  const full = 'M|OPEN|42|J123|1000|10|1700000000000|msg|day|limit|3|BBCA|BUY|RG|true|req-1';

  it('reads a full order update', () => {
    const f = parseOrderFrame(full)!;
    expect(f).toMatchObject({
      action: 'M', status: 'OPEN', id: 42, jatsId: 'J123', price: 1000, qty: 10, message: 'msg', expiry: 'day',
      orderType: 'limit', done: 3, code: 'BBCA', type: 'BUY', board: 'RG', gtc: true, reqId: 'req-1', fromAmend: false,
    });
    expect(f.createdAt).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    expect(new Date(f.createdAt).getTime()).toBe(1700000000000);
    expect(f.ammendedId).toBeUndefined();
    expect(parseOrderFrame(full + '|17')!.ammendedId).toBe(17);
  });

  it.each([
    ['R', { action: 'R', fromWithdraw: false, fromAmend: false }],
    ['RW', { action: 'R', fromWithdraw: true, fromAmend: false }],
    ['RA', { action: 'R', fromWithdraw: false, fromAmend: true }],
  ])('rejection %s reads eleven fields, and code and side where it carries them', (action, expected) => {
    const f = parseOrderFrame(`${action}|NULL|9|J|1000||x|Bad price|day|limit|`)!;
    expect(f).toMatchObject({ ...expected, status: 'NEW', id: 9, qty: 0, done: 0, code: '', type: '', createdAt: '' });
    const full = parseOrderFrame(`${action}|BAD|9|J|1000|1|x|Bad price|day|limit|0|TLKM|SELL|RG|false|REQ9`)!;
    expect(full).toMatchObject({ ...expected, code: 'TLKM', type: 'SELL', board: 'RG', reqId: 'REQ9' });
  });

  it.each([
    ['ten fields', 'R|BAD|9|J|1000|1|0|m|day|limit'],
    ['a non-rejection with fifteen', 'M|OPEN|42|J|1000|10|0|m|day|limit|3|BBCA|BUY|RG|true'],
  ])('ignores an order with %s', (_n, p) => expect(parseOrderFrame(p)).toBeNull());

  it('reads a balance of ten fields and ignores nine or unreadable ones', () => {
    expect(parseBalanceFrame('1|2|3|4|5|6|7|8|9|1')).toEqual({
      totalCash: 1, cash: 2, maxLimit: 3, open: 4, rdnCash: 5, potensial: 6, multiplier: 7, doneBuy: 8, doneSell: 9, useMaxLimit: 1,
    });
    expect(parseBalanceFrame('1|2|3|4|5|6|7|8|9')).toBeNull();
    expect(parseBalanceFrame('1|2|3|4|5|6|7|8|9|1.5')).toBeNull();
  });

  it.each([
    ['', []],
    ['BBCA:100:200:4500.5:4600', [{ code: 'BBCA', available: 100, total: 200, avgPrice: 4500.5, price: 4600 }]],
    ['BBCA:1:2|TLKM:1:2:3:4', [{ code: 'TLKM', available: 1, total: 2, avgPrice: 3, price: 4 }]],
    ['X:a:2:3:4', []],
  ])('stock %j', (payload, expected) => expect(parseStockFrame(payload)).toEqual(expected));
});
