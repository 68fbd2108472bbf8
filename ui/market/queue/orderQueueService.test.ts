import { afterEach, describe, expect, it, vi } from 'vitest';
import { orderQueueService } from './orderQueueService';

afterEach(() => vi.unstubAllGlobals());

describe('orderQueueService.getOrderQueue', () => {
  it('leaves out rows that are not objects and reads ids beyond 2^53 exactly', async () => {
    const rows = [null, 7, 'x', { idx: 1, seq: '9007199254740993', price: 1000 }, { idx: 2, price: 1000 }];
    vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify({ data: rows, message: 'ok' }), { status: 200, headers: { 'content-type': 'application/json' } })));
    const answer = await orderQueueService.getOrderQueue('BKNU', '0', { type: 'buy', price: 1000 });
    expect(answer.success).toBe(true);
    expect(answer.data!.map((e) => [e.idx, e.seq, e.seqInt])).toEqual([
      [1, '9007199254740993', 9007199254740993n],
      [2, '', 0n],
    ]);
  });
});
