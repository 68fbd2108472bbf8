import { describe, expect, it } from 'vitest';
import { apiRequest } from '../../session/api/apiRequest';
import { useTradingSim } from '../../test-support/tradingSim';
import { createOrderService } from '../../trading/orders/orderService';
import { ORDER_QUEUE_PAGE, orderQueueService, type OrderQueueEntry } from './orderQueueService';
import { cursorBefore, nextOwnOrder, ownCounter, ownQueueOrders } from './queue';

const CODE = 'BKNU';
// The first session, pinned, with a market that moves only when stepped: the queue stays as laid out.
const trading = useTradingSim(['--market-status', '3', '--market-interval', '0']);
const orders = createOrderService(() => trading.tradeToken);

/** Pages from `cursor` the way the dialog does: each next page starts after the last row's id. */
async function pagesFrom(cursor: string, price: number): Promise<OrderQueueEntry[][]> {
  const pages: OrderQueueEntry[][] = [];
  for (;;) {
    const page = await orderQueueService.getOrderQueue(CODE, cursor, { type: 'buy', price });
    expect(page.success, page.message).toBe(true);
    pages.push(page.data!);
    if (page.data!.length < ORDER_QUEUE_PAGE) return pages;
    cursor = page.data!.at(-1)!.seq;
  }
}

describe('the order queue through the back end', () => {
  it('pages through a long queue to the own orders, and "Next My Order" starts at each with ids beyond 2^53', async () => {
    const book = await apiRequest<{ bids: { price: number }[] }>({ url: `/catalog/company/${CODE}/order-book` });
    const price = book.data!.bids[1]!.price;
    // 100 of the crowd's orders, then two own orders with 10 more of the crowd's between them.
    await trading.sim.control('/market/level', { code: CODE, side: 'bid', price, lot: 100, freq: 100 });
    const buy = () =>
      orders.createOrder(
        { qty: 1, gtc: false, isBuy: true, price, useLimit: true, code: CODE, split: 1, splitMin: 0, splitMax: 0, expire: 'day', orderType: 'limit' },
        'fo',
      );
    expect((await buy()).success).toBe(true);
    await trading.sim.control('/market/level', { code: CODE, side: 'bid', price, lot: 111, freq: 110 });
    expect((await buy()).success).toBe(true);
    // Today's orders come newest first.
    const own = ownQueueOrders((await orders.getOrders()).data!, 'buy', price);
    expect(own).toHaveLength(2);
    expect(own.every((o) => o.jatsIdInt > 2n ** 53n)).toBe(true);
    const [newer, older] = own;

    // From the head: 50, 50, then the rest; the own orders at their places, every id above the one before.
    const pages = await pagesFrom('0', price);
    expect(pages.map((p) => p.length)).toEqual([50, 50, 12]);
    const rows = pages.flat();
    expect(rows.map((r) => r.idx)).toEqual(rows.map((_, i) => i + 1));
    expect(rows.every((r, i) => i === 0 || r.seqInt > rows[i - 1]!.seqInt)).toBe(true);
    expect(rows.findIndex((r) => r.seqInt === older!.jatsIdInt) + 1).toBe(101);
    expect(rows.findIndex((r) => r.seqInt === newer!.jatsIdInt) + 1).toBe(112);
    expect(rows[100]!.lotAhead).toBe(100);

    // The first page alone: both own orders lie ahead, the older one is next.
    let next = nextOwnOrder(own, pages[0]!);
    expect([next.order, ownCounter(own.length, next.index)]).toEqual([older, '0 / 2']);
    const atOlder = (await orderQueueService.getOrderQueue(CODE, cursorBefore(older!), { type: 'buy', price })).data!;
    expect(atOlder[0]).toMatchObject({ idx: 101, seq: older!.jatsId });
    next = nextOwnOrder(own, atOlder);
    expect([next.order, ownCounter(own.length, next.index)]).toEqual([undefined, '2 / 2']);

    // Paged only as far as the older one: the newer one is next.
    next = nextOwnOrder(own, atOlder.slice(0, 1));
    expect([next.order, ownCounter(own.length, next.index)]).toEqual([newer, '1 / 2']);
    const atNewer = (await orderQueueService.getOrderQueue(CODE, cursorBefore(newer!), { type: 'buy', price })).data!;
    expect(atNewer.map((r) => [r.idx, r.seq])).toEqual([[112, newer!.jatsId]]);
  });
});
