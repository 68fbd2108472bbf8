import { describe, expect, it } from 'vitest';
import { parseJatsId, type Order } from '../../trading/orders/types';
import type { OrderQueueEntry } from './orderQueueService';
import { cursorBefore, nextOwnOrder, ownCounter, ownQueueOrders } from './queue';

// Exchange ids beyond 2^53: as numbers, neighbours here would read as the same value.
const BASE = 9007199271518208n;
const order = (id: bigint, o: Partial<Order> = {}): Order =>
  ({ id: Number(id % 100000n), jatsId: id.toString(), jatsIdInt: id, status: 'OPEN', code: 'AAA', type: 'BUY', price: 1000, qty: 1, done: 0, ...o }) as Order;
const entry = (seq: bigint): OrderQueueEntry => ({
  idx: 1, time: '09:00:00', seq: seq.toString(), seqInt: seq, price: 1000, isBuy: true, open: 1, total: 1, lotAhead: 0,
});

describe('order queue', () => {
  it('takes the own orders of the side and price that are not final and have an exchange id', () => {
    const list = [
      order(BASE + 3n),
      order(BASE + 2n, { status: 'MATCHED' }),
      order(BASE + 1n, { type: 'SELL' }),
      order(BASE, { price: 995 }),
      order(0n, { jatsId: '' }),
      order(BASE + 5n, { status: 'SUBMITTED' }),
    ];
    expect(ownQueueOrders(list, 'buy', 1000).map((o) => o.jatsIdInt)).toEqual([BASE + 3n, BASE + 5n]);
    expect(ownQueueOrders(list, 'sell', 1000).map((o) => o.jatsIdInt)).toEqual([BASE + 1n]);
  });

  // Newest first, as today's orders come.
  const own = [order(BASE + 3n * 1048576n), order(BASE + 2n * 1048576n + 1n), order(BASE + 2n * 1048576n)];

  it.each([
    ['no rows loaded: none, the counter reads n / n', [], -1, '3 / 3'],
    ['rows before every own order: the oldest of them', [entry(BASE + 5n)], 2, '0 / 3'],
    ['a row one below an id beyond 2^53 still counts it as next', [entry(BASE + 2n * 1048576n)], 1, '1 / 3'],
    ['rows past the second: the newest', [entry(BASE + 2n * 1048576n + 1n)], 0, '2 / 3'],
    ['rows past them all: none', [entry(BASE + 4n * 1048576n)], -1, '3 / 3'],
  ])('next own order: %s', (_name, rows, index, counter) => {
    const next = nextOwnOrder(own, rows);
    expect(next.index).toBe(index);
    expect(next.order).toBe(index >= 0 ? own[index] : undefined);
    expect(ownCounter(own.length, next.index)).toBe(counter);
  });

  it('starts the page at the order with its id minus one, exactly', () => {
    const id = parseJatsId('9007199271518209');
    expect(cursorBefore(order(id))).toBe('9007199271518208');
    expect(cursorBefore(order(parseJatsId('18446744073709551615')))).toBe('18446744073709551614');
  });
});
