import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UserRole, type User } from '../../session/sessionStore';
import { FakeTrade, flush, orderPayload, PendingCalls } from '../testing/fakeTrade';
import { portfolioKey } from '../shared/stream';
import { OrderStore } from './OrderStore';
import type { Order } from './types';

const row = (o: Partial<Order> & { id: number }): Order => ({
  jatsId: '',
  jatsIdInt: 0n,
  status: 'OPEN',
  code: 'BBCA',
  type: 'BUY',
  board: 'RG',
  price: 1000,
  qty: 10,
  done: 0,
  gtc: false,
  expiry: 'day',
  orderType: 'limit',
  createdAt: '',
  message: '',
  reqId: '',
  ...o,
});

let trade: FakeTrade;
let rest: PendingCalls<Order[]>;
let store: OrderStore;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  trade = new FakeTrade();
  rest = new PendingCalls<Order[]>();
  store = new OrderStore({ stream: trade.socket, getOrders: rest.call, key: () => 'ACC1_FIX' });
});

afterEach(() => {
  trade.close();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('OrderStore', () => {
  it('takes a snapshot for its first listener, keeps NEW as SUBMITTED, then subscribes to order frames', async () => {
    await trade.open();
    const calls: Array<[Order[] | undefined, boolean, string]> = [];
    store.subscribe((list, loading, error) => calls.push([list, loading, error]));
    expect(rest.calls).toBe(1);
    expect(calls).toEqual([[undefined, true, '']]);
    await rest.answer([row({ id: 1, status: 'NEW' }), row({ id: 2 })]);
    expect(calls[1][0]?.map((o) => o.status)).toEqual(['SUBMITTED', 'OPEN']);
    expect(calls[1][1]).toBe(false);
    expect(trade.sent).toEqual(['sub|portfolio|order|ACC1_FIX']);
  });

  it('a later listener hears the current state at once and starts no snapshot', async () => {
    await trade.open();
    store.subscribe(() => {});
    await rest.answer([row({ id: 1 })]);
    const later = vi.fn();
    store.subscribe(later);
    expect(later).toHaveBeenCalledWith([expect.objectContaining({ id: 1 })], false, '');
    expect(rest.calls).toBe(1);
  });

  it('merges frames, tells the list and then the notify listeners', async () => {
    await trade.open();
    const lists: Array<Order[] | undefined> = [];
    const notify = vi.fn();
    store.subscribe((list) => lists.push(list), notify);
    await rest.answer([row({ id: 5, qty: 10, done: 5 })]);
    trade.frame('order', orderPayload({ action: 'M', status: 'OPEN', id: 5, qty: 10, done: 3, code: 'BBCA', type: 'BUY', board: 'RG' }));
    expect(store.data?.[0]).toMatchObject({ id: 5, done: 8, status: 'OPEN' });
    expect(lists.at(-1)?.[0].done).toBe(8);
    expect(notify).toHaveBeenCalledWith(expect.objectContaining({ action: 'M' }), expect.objectContaining({ id: 5, done: 8 }), false, store.data);
  });

  it('a "RW" BAD frame takes a new snapshot that then shows the order as the server has it', async () => {
    await trade.open();
    store.subscribe(() => {});
    await rest.answer([row({ id: 7, status: 'OPEN' })]);
    trade.frame('order', orderPayload({ action: 'RW', status: 'BAD', id: 7, message: 'Order already matched' }));
    expect(store.data?.[0]).toMatchObject({ status: 'BAD', message: 'Order already matched' });
    expect(rest.calls).toBe(2);
    expect(store.loading).toBe(true);
    // Frames during the forced snapshot go into the old list ...
    trade.frame('order', orderPayload({ action: 'O', status: 'OPEN', id: 8, code: 'TLKM', type: 'SELL', board: 'RG' }));
    expect(store.data?.map((o) => o.id)).toEqual([8, 7]);
    // ... and a second forced snapshot while one loads is dropped.
    trade.frame('order', orderPayload({ action: 'RW', status: 'BAD', id: 8 }));
    expect(rest.calls).toBe(2);
    await rest.answer([row({ id: 7, status: 'MATCHED', done: 10 }), row({ id: 8, status: 'WITHDRAWN' })]);
    expect(store.data?.map((o) => [o.id, o.status])).toEqual([
      [7, 'MATCHED'],
      [8, 'WITHDRAWN'],
    ]);
    expect(trade.sent).toEqual(['sub|portfolio|order|ACC1_FIX', 'sub|portfolio|order|ACC1_FIX']);
    // One frame listener only: a frame merges once.
    const notify = vi.fn();
    store.subscribe(() => {}, notify);
    trade.frame('order', orderPayload({ action: 'M', status: 'OPEN', id: 8, qty: 10, done: 1, code: 'TLKM', type: 'SELL', board: 'RG' }));
    expect(notify).toHaveBeenCalledTimes(1);
  });

  it('an order first seen in a rejection frame without code or side takes them from the request it answers', async () => {
    await trade.open();
    const lists: Array<Order[] | undefined> = [];
    store.subscribe((list) => lists.push(list));
    await rest.answer([row({ id: 1 })]);
    // The frame comes before the answer: nothing is known yet, so the broker's picture is asked for.
    trade.frame('order', orderPayload({ action: 'R', status: 'BAD', id: 40, price: 1700, qty: 1, message: 'No', fields: 11 }));
    expect(store.data?.[0]).toMatchObject({ id: 40, code: '', type: '', status: 'BAD' });
    expect(rest.calls).toBe(2);
    store.requestAnswered([40], { code: 'TLKM', type: 'SELL' });
    expect(store.data?.[0]).toMatchObject({ id: 40, code: 'TLKM', type: 'SELL', status: 'BAD' });
    expect(lists.at(-1)?.[0]).toMatchObject({ id: 40, code: 'TLKM', type: 'SELL' });
    await rest.answer([row({ id: 40, code: 'TLKM', type: 'SELL', status: 'BAD' }), row({ id: 1 })]);
    // The answer comes first: the frame finds what the request sent and needs no snapshot.
    store.requestAnswered([41, 42], { code: 'BBRI', type: 'SELL' });
    trade.frame('order', orderPayload({ action: 'R', status: 'BAD', id: 42, price: 4000, qty: 2, message: 'No', fields: 11 }));
    expect(store.data?.[0]).toMatchObject({ id: 42, code: 'BBRI', type: 'SELL', status: 'BAD' });
    expect(rest.calls).toBe(2);
  });

  it('frames before any snapshot are not kept, but notify listeners still hear them with an empty list', async () => {
    await trade.open();
    const notify = vi.fn();
    store.subscribe(() => {}, notify);
    await rest.answer(undefined, false, 'Server error');
    expect(store.data).toBeUndefined();
    expect(store.error).toBe('Server error');
    expect(trade.sent).toEqual([]);
    // A failed snapshot subscribes to nothing, so a frame only reaches a store that listens by itself.
    store.merge({ ...parse('O', 3) });
    expect(store.data).toBeUndefined();
    expect(notify).toHaveBeenCalledWith(expect.anything(), expect.objectContaining({ id: 3 }), true, []);
  });

  it('waits while the connection is not open, then snapshots at "open" and again at every reconnection', async () => {
    store.subscribe(() => {});
    expect(rest.calls).toBe(0);
    await trade.open();
    expect(rest.calls).toBe(1);
    await rest.answer([row({ id: 1 })]);
    await trade.reconnect();
    expect(rest.calls).toBe(2);
    await rest.answer([row({ id: 1 }), row({ id: 2 })]);
    expect(store.data).toHaveLength(2);
    expect(trade.factory.last.sent).toContain('sub|portfolio|order|ACC1_FIX');
  });

  it('the last remover unsubscribes while open; without listeners an "open" does nothing', async () => {
    await trade.open();
    const a = store.subscribe(() => {});
    const b = store.subscribe(() => {});
    await rest.answer([]);
    a();
    expect(trade.sent).toEqual(['sub|portfolio|order|ACC1_FIX']);
    b();
    expect(trade.sent).toEqual(['sub|portfolio|order|ACC1_FIX', 'unsub|portfolio|order|ACC1_FIX']);
    trade.frame('order', orderPayload({ action: 'O', status: 'OPEN', id: 9, code: 'X', type: 'BUY', board: 'RG' }));
    expect(store.data).toEqual([]);
    await trade.reconnect();
    expect(rest.calls).toBe(1);
  });

  it('reads the orders again on demand while the connection is down, once more after a load in flight, never unwatched', async () => {
    await store.reread();
    expect(rest.calls).toBe(0);
    store.subscribe(() => {});
    expect(rest.calls).toBe(0);
    const first = store.reread();
    expect(rest.calls).toBe(1);
    void store.reread();
    await rest.answer([]);
    await flush();
    expect(rest.calls).toBe(2);
    await rest.answer([row({ id: 3 })]);
    await first;
    expect(store.data?.map((o) => o.id)).toEqual([3]);
    expect(trade.sent).toEqual([]);
  });

  it('does not subscribe when every listener left while the snapshot loaded', async () => {
    await trade.open();
    const remove = store.subscribe(() => {});
    remove();
    await rest.answer([]);
    await flush();
    expect(trade.sent).toEqual([]);
  });
});

function parse(action: string, id: number) {
  return {
    action,
    status: 'OPEN',
    id,
    jatsId: '',
    price: 0,
    qty: 1,
    createdAt: '',
    message: '',
    expiry: '',
    orderType: '',
    done: 0,
    code: 'X',
    type: 'BUY',
    board: 'RG',
    gtc: false,
    reqId: '',
    fromWithdraw: false,
    fromAmend: false,
  };
}

describe('portfolioKey', () => {
  const user = (role: User['role']) => ({ accountNumber: 'A77', role }) as User;
  it.each([
    [UserRole.USER, 'A77_FIX'],
    [UserRole.USER_INTERNAL, 'A77_FIX'],
    [UserRole.USER_FAST_TRADE, 'A77_OUCH'],
    [UserRole.USER_FAST_TRADE_VIP, 'A77_OUCH'],
  ])('role %s subscribes under %s', (role, key) => {
    expect(portfolioKey(user(role))).toBe(key);
  });
});
