import { describe, expect, it } from 'vitest';
import { parseOrderFrame, type OrderFrame } from '../../stream/parse/tradeFrames';
import { orderPayload } from '../testing/fakeTrade';
import { mergeOrderFrame } from './merge';
import { isOrderFinal, isOrderInProgress, ORDER_STATUSES, parseJatsId, type Order } from './types';

function order(o: Partial<Order> & { id: number }): Order {
  return {
    jatsId: `9${o.id}`,
    jatsIdInt: BigInt(`9${o.id}`),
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
    createdAt: '2024-01-02 09:00:00',
    message: '',
    reqId: 'r',
    ...o,
  };
}

function frame(f: Parameters<typeof orderPayload>[0]): OrderFrame {
  const parsed = parseOrderFrame(orderPayload({ code: 'BBCA', type: 'BUY', board: 'RG', ...f }));
  if (!parsed) throw new Error('frame did not parse');
  return parsed;
}

describe('merge of one order frame', () => {
  const cases: Array<{
    name: string;
    list: Order[] | undefined;
    frame: OrderFrame;
    want: Partial<Order>;
    isNew: boolean;
    refetch: boolean;
    /** Ids of the resulting list, front first. */
    ids?: number[];
    others?: Record<number, Partial<Order>>;
  }> = [
    {
      name: '"M" with status OPEN adds the frame\'s done',
      list: [order({ id: 5, qty: 10, done: 5 })],
      frame: frame({ action: 'M', status: 'OPEN', id: 5, qty: 10, done: 3 }),
      want: { done: 8, status: 'OPEN' },
      isNew: false,
      refetch: false,
      ids: [5],
    },
    {
      name: '"M" with status MATCHED sets done to the frame\'s qty and matches',
      list: [order({ id: 5, qty: 10, done: 8 })],
      frame: frame({ action: 'M', status: 'MATCHED', id: 5, qty: 10, done: 2 }),
      want: { done: 10, status: 'MATCHED' },
      isNew: false,
      refetch: false,
    },
    {
      name: '"M" OPEN that fills the rest matches',
      list: [order({ id: 5, qty: 10, done: 8 })],
      frame: frame({ action: 'M', status: 'OPEN', id: 5, qty: 10, done: 2 }),
      want: { done: 10, status: 'MATCHED' },
      isNew: false,
      refetch: false,
    },
    {
      name: '"M" OPEN for an unknown order counts its fill once',
      list: [],
      frame: frame({ action: 'M', status: 'OPEN', id: 6, qty: 10, done: 4 }),
      want: { done: 4, status: 'OPEN', id: 6 },
      isNew: true,
      refetch: false,
    },
    {
      name: '"A" with ammendedId adds the new order at the front and marks the old one AMENDED',
      list: [order({ id: 17 }), order({ id: 3 })],
      frame: frame({ action: 'A', status: 'OPEN', id: 18, qty: 12, price: 1050, reqId: 'q18', ammendedId: 17 }),
      want: { id: 18, amendedId: 17, status: 'OPEN', qty: 12, price: 1050, code: 'BBCA', reqId: 'q18' },
      isNew: true,
      refetch: false,
      ids: [18, 17, 3],
      others: { 17: { status: 'AMENDED' }, 3: { status: 'OPEN' } },
    },
    {
      name: '"A" with status BAD asks for a snapshot',
      list: [order({ id: 17 })],
      frame: frame({ action: 'A', status: 'BAD', id: 18, message: 'Rejected', ammendedId: 17 }),
      want: { status: 'BAD', message: 'Rejected' },
      isNew: true,
      refetch: true,
    },
    {
      name: '"RW" BAD for an open order: BAD with the message, and a snapshot',
      list: [order({ id: 7, status: 'OPEN' })],
      frame: frame({ action: 'RW', status: 'BAD', id: 7, message: 'Order already matched' }),
      want: { status: 'BAD', message: 'Order already matched', code: 'BBCA', board: 'RG' },
      isNew: false,
      refetch: true,
    },
    {
      name: '"RA" BAD asks for a snapshot whatever the status',
      list: [order({ id: 7, status: 'SUBMITTED' })],
      frame: frame({ action: 'RA', status: 'BAD', id: 7, message: 'No' }),
      want: { status: 'BAD' },
      isNew: false,
      refetch: true,
    },
    {
      name: '"R" BAD of an order that replaced another asks for a snapshot',
      list: [order({ id: 7, status: 'SUBMITTED', amendedId: 4 })],
      frame: frame({ action: 'R', status: 'BAD', id: 7, message: 'No' }),
      want: { status: 'BAD' },
      isNew: false,
      refetch: true,
    },
    {
      name: '"R" BAD of a submitted order needs no snapshot',
      list: [order({ id: 7, status: 'SUBMITTED' })],
      frame: frame({ action: 'R', status: 'BAD', id: 7, message: 'Insufficient limit' }),
      want: { status: 'BAD', message: 'Insufficient limit' },
      isNew: false,
      refetch: false,
    },
    {
      name: '"R" for an unknown id takes code and side from the frame that carries them',
      list: [order({ id: 1 })],
      frame: frame({ action: 'R', status: 'BAD', id: 99, jatsId: '', price: 1700, qty: 1, message: 'Bad', code: 'TLKM', type: 'SELL', reqId: 'REQ99' }),
      want: { id: 99, code: 'TLKM', type: 'SELL', board: 'RG', gtc: false, reqId: 'REQ99', status: 'BAD', price: 1700, qty: 1, message: 'Bad', amendedId: undefined },
      isNew: true,
      refetch: false,
      ids: [99, 1],
    },
    {
      name: '"R" of eleven fields for an unknown id: no code or side is made up, a snapshot tells them',
      list: [order({ id: 1 })],
      frame: parseOrderFrame(orderPayload({ action: 'R', status: 'BAD', id: 99, price: 500, qty: 3, message: 'Bad price', fields: 11 }))!,
      want: { id: 99, code: '', type: '', board: 'RG', gtc: false, reqId: '', status: 'BAD', price: 500, qty: 3, message: 'Bad price', amendedId: undefined },
      isNew: true,
      refetch: true,
      ids: [99, 1],
    },
    {
      name: 'a rejection frame keeps a known order\'s code, side and board',
      list: [order({ id: 7, status: 'SUBMITTED', code: 'BBCA', type: 'BUY', board: 'TN' })],
      frame: frame({ action: 'R', status: 'BAD', id: 7, code: 'XXXX', type: 'SELL', board: 'RG' }),
      want: { code: 'BBCA', type: 'BUY', board: 'TN', status: 'BAD' },
      isNew: false,
      refetch: false,
    },
    {
      name: 'status "NULL" is kept as SUBMITTED',
      list: [],
      frame: frame({ action: 'N', status: 'NULL', id: 30, qty: 1 }),
      want: { status: 'SUBMITTED' },
      isNew: true,
      refetch: false,
    },
    {
      name: 'other actions take the frame\'s board; the rejection family keeps the order\'s',
      list: [order({ id: 8, board: 'RG' })],
      frame: frame({ action: 'W', status: 'WITHDRAWN', id: 8, board: 'TN' }),
      want: { board: 'TN', status: 'WITHDRAWN' },
      isNew: false,
      refetch: false,
    },
    {
      name: 'gaps of a known order are filled from the frame',
      list: [order({ id: 9, jatsId: '', jatsIdInt: 0n, expiry: '', orderType: '' })],
      frame: frame({ action: 'O', status: 'OPEN', id: 9, jatsId: '778899', expiry: 'gtc', orderType: 'limit' }),
      want: { jatsId: '778899', jatsIdInt: 778899n, expiry: 'gtc', orderType: 'limit' },
      isNew: false,
      refetch: false,
    },
  ];

  it.each(cases)('$name', (c) => {
    const before = c.list ? structuredClone(c.list) : undefined;
    const out = mergeOrderFrame(c.list, c.frame);
    const { amendedId, ...rest } = c.want;
    expect(out.order).toMatchObject(rest);
    if ('amendedId' in c.want) expect(out.order.amendedId).toBe(amendedId);
    expect(out.isNew).toBe(c.isNew);
    expect(out.refetch).toBe(c.refetch);
    if (c.ids) expect(out.data?.map((o) => o.id)).toEqual(c.ids);
    for (const [id, want] of Object.entries(c.others ?? {})) {
      expect(out.data?.find((o) => o.id === Number(id))).toMatchObject(want);
    }
    // The given list and its orders stay as they were, so a view holding them sees a clean change.
    expect(c.list).toEqual(before);
  });

  it('a following "M" MATCHED after "M" OPEN: 5 + 3 = 8, then the frame\'s qty', () => {
    const first = mergeOrderFrame([order({ id: 5, qty: 10, done: 5 })], frame({ action: 'M', status: 'OPEN', id: 5, qty: 10, done: 3 }));
    const second = mergeOrderFrame(first.data, frame({ action: 'M', status: 'MATCHED', id: 5, qty: 10, done: 2 }));
    expect(first.order).toMatchObject({ done: 8, status: 'OPEN' });
    expect(second.order).toMatchObject({ done: 10, status: 'MATCHED' });
  });

  it('without a list the new order is dropped but still given back', () => {
    const out = mergeOrderFrame(undefined, frame({ action: 'O', status: 'OPEN', id: 4 }));
    expect(out.data).toBeUndefined();
    expect(out.order.id).toBe(4);
    expect(out.isNew).toBe(true);
  });

  it('an id of 0 never matches an order', () => {
    const out = mergeOrderFrame([order({ id: 0 })], frame({ action: 'R', status: 'BAD', id: 0 }));
    expect(out.isNew).toBe(true);
    expect(out.data).toHaveLength(2);
  });
});

describe('order frame field counts', () => {
  it.each([
    { name: '10 fields: ignored', payload: orderPayload({ action: 'R', status: 'BAD', id: 1, fields: 10 }), ok: false },
    { name: 'rejection with 11 fields: read', payload: orderPayload({ action: 'RW', status: 'BAD', id: 1, fields: 11 }), ok: true },
    { name: 'match with 15 fields: ignored', payload: orderPayload({ action: 'M', status: 'OPEN', id: 1, fields: 15 }), ok: false },
    { name: 'match with 16 fields: read', payload: orderPayload({ action: 'M', status: 'OPEN', id: 1, fields: 16 }), ok: true },
  ])('$name', ({ payload, ok }) => {
    expect(parseOrderFrame(payload) !== null).toBe(ok);
  });

  it('16 fields carry no ammendedId, the 17th is read', () => {
    expect(parseOrderFrame(orderPayload({ action: 'A', id: 18, code: 'X', fields: 16 }))?.ammendedId).toBeUndefined();
    expect(parseOrderFrame(orderPayload({ action: 'A', id: 18, code: 'X', ammendedId: 17 }))?.ammendedId).toBe(17);
  });

  it('rejections carry their origin; code, side, board, GTC and request id only where the frame has them', () => {
    const f = parseOrderFrame(orderPayload({ action: 'RA', status: 'BAD', id: 3, code: 'BBCA', type: 'SELL', board: 'TN', gtc: true, reqId: 'R3', qty: '', done: 'x' }));
    expect(f).toMatchObject({ action: 'R', fromAmend: true, fromWithdraw: false, code: 'BBCA', type: 'SELL', board: 'TN', gtc: true, reqId: 'R3', qty: 0, done: 0 });
    expect(f?.ammendedId).toBeUndefined();
    const short = parseOrderFrame(orderPayload({ action: 'RW', status: 'BAD', id: 3, code: 'BBCA', type: 'SELL', fields: 11 }));
    expect(short).toMatchObject({ action: 'R', fromWithdraw: true, code: '', type: '', board: '', gtc: false, reqId: '' });
  });

  it('a rejection answered by a request: the order takes the code and side the request sent', () => {
    const bare = parseOrderFrame(orderPayload({ action: 'R', status: 'BAD', id: 99, price: 1700, qty: 1, fields: 11 }))!;
    const sent = (id: number) => (id === 99 ? { code: 'TLKM', type: 'SELL' as const } : undefined);
    const out = mergeOrderFrame([order({ id: 1 })], bare, sent);
    expect(out.order).toMatchObject({ id: 99, code: 'TLKM', type: 'SELL', status: 'BAD' });
    expect(out.refetch).toBe(false);
  });
});

describe('order vocabulary', () => {
  it('groups every status as in progress or final, in the filter order', () => {
    expect(ORDER_STATUSES).toEqual(['SUBMITTED', 'PENDING', 'OPEN', 'MATCHED', 'BAD', 'AMENDED', 'WITHDRAWN']);
    expect(ORDER_STATUSES.filter(isOrderInProgress)).toEqual(['SUBMITTED', 'PENDING', 'OPEN']);
    expect(ORDER_STATUSES.filter(isOrderFinal)).toEqual(['MATCHED', 'BAD', 'AMENDED', 'WITHDRAWN']);
  });

  it.each([
    ['12345678901234567890123', 12345678901234567890123n],
    [' 42 ', 42n],
    ['', 0n],
    ['12a', 0n],
    ['-5', 0n],
    [undefined, 0n],
  ])('the exchange id %j reads as %s', (text, want) => {
    expect(parseJatsId(text)).toBe(want);
  });
});
