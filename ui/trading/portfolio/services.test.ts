import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { setApiBaseUrl } from '../../session/api/apiRequest';
import { createOrderService } from '../orders/orderService';
import { createPortfolioService } from './portfolioService';

interface Seen {
  method: string;
  path: string;
  query: Record<string, string>;
  auth: string;
  form: string;
  body: unknown;
}

let server: Server;
let seen: Seen[] = [];

beforeAll(async () => {
  // Answers every call with {data, message}; a few paths give the data a real answer would carry.
  server = createServer((req, res) => {
    let text = '';
    req.on('data', (c: Buffer) => (text += c.toString()));
    req.on('end', () => {
      const url = new URL(req.url ?? '/', 'http://127.0.0.1');
      seen.push({
        method: req.method ?? '',
        path: url.pathname,
        query: Object.fromEntries(url.searchParams),
        auth: String(req.headers.authorization ?? ''),
        form: String(req.headers['x-app-form'] ?? ''),
        body: text ? JSON.parse(text) : undefined,
      });
      let data: unknown = null;
      if (url.pathname === '/api/portfolio/order') {
        data = req.method === 'GET' ? [{ id: 1, jatsId: '123456789012345678901', status: 'NEW' }, { id: 2, jatsId: '' }] : { ids: [31, 32] };
      }
      if (url.pathname === '/api/portfolio/stock/BBCA/haircut') data = 30;
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ data, message: '' }));
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  setApiBaseUrl(`http://127.0.0.1:${(server.address() as AddressInfo).port}/api`);
});

afterAll(async () => {
  setApiBaseUrl(null);
  await new Promise<void>((resolve) => server.close(() => resolve()));
});

afterEach(() => {
  seen = [];
});

const orders = createOrderService(() => 'trade-token');
const portfolio = createPortfolioService(() => 'trade-token');

describe('order and portfolio services', () => {
  it.each([
    { name: 'getOrders', run: () => orders.getOrders(), want: { method: 'GET', path: '/api/portfolio/order' } },
    {
      name: 'getOrderDone by id',
      run: () => orders.getOrderDone(undefined, 42),
      want: { method: 'GET', path: '/api/portfolio/order/done', query: { id: '42' } },
    },
    {
      name: 'getOrderDone by type and code',
      run: () => orders.getOrderDone(undefined, undefined, 'BBCA', 'BUY'),
      want: { method: 'GET', path: '/api/portfolio/order/done', query: { code: 'BBCA', type: 'BUY' } },
    },
    {
      name: 'createOrder',
      run: () =>
        orders.createOrder(
          { qty: 2, gtc: false, isBuy: true, price: 1000, useLimit: true, code: 'BBCA', split: 0, splitMin: 0, splitMax: 0, expire: 'day', orderType: 'limit', isTn: false },
          'ro',
        ),
      want: {
        method: 'POST', path: '/api/portfolio/order', form: 'ro',
        body: { qty: 2, gtc: false, isBuy: true, price: 1000, useLimit: true, code: 'BBCA', split: 0, splitMin: 0, splitMax: 0, expire: 'day', orderType: 'limit', isTn: false },
      },
    },
    {
      name: 'updateOrder',
      run: () => orders.updateOrder(17, { qty: 3, useLimit: true, price: 1005 }),
      want: { method: 'PUT', path: '/api/portfolio/order/17', body: { qty: 3, useLimit: true, price: 1005 } },
    },
    {
      name: 'updateOrderBatch',
      run: () => orders.updateOrderBatch({ toPrice: 1010, fromPrice: 1000, code: 'BBCA', isBuy: true }),
      want: { method: 'PUT', path: '/api/portfolio/order/batch', body: { toPrice: 1010, fromPrice: 1000, code: 'BBCA', isBuy: true } },
    },
    {
      name: 'cancelOrderBatch',
      run: () => orders.cancelOrderBatch({ code: 'ALL', price: -1, type: 'ALL' }),
      want: { method: 'PUT', path: '/api/portfolio/order/batch/cancel', body: { code: 'ALL', price: -1, type: 'ALL' } },
    },
    {
      name: 'cancelOrderBatchByIds',
      run: () => orders.cancelOrderBatchByIds([4, 5]),
      want: { method: 'PUT', path: '/api/portfolio/order/batch/cancel-ids', body: [4, 5] },
    },
    { name: 'getStocks', run: () => portfolio.getStocks(), want: { method: 'GET', path: '/api/portfolio/stock' } },
    { name: 'getStockHaircut', run: () => portfolio.getStockHaircut('BBCA'), want: { method: 'GET', path: '/api/portfolio/stock/BBCA/haircut' } },
    { name: 'getBalance', run: () => portfolio.getBalance(), want: { method: 'GET', path: '/api/portfolio/balance' } },
    { name: 'getBalanceDetail', run: () => portfolio.getBalanceDetail(), want: { method: 'GET', path: '/api/portfolio/balance/detail' } },
  ])('$name sends $want.method $want.path with the trading token', async ({ run, want }) => {
    const answer = await run();
    expect(answer.success).toBe(true);
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ query: {}, form: '', ...want, auth: 'Bearer trade-token' });
  });

  it('a placed order tells the listeners its ids and what the request sent; a removed listener hears no more', async () => {
    const heard: Array<[number[], string, boolean]> = [];
    const off = orders.onPlaced((ids, body) => heard.push([ids, body.code, body.isBuy]));
    const body = { qty: 1, gtc: false, isBuy: false, price: 1700, useLimit: true, code: 'TLKM', split: 0, splitMin: 0, splitMax: 0, expire: 'day' as const, orderType: 'limit' as const };
    await orders.createOrder(body, 'ro');
    off();
    await orders.createOrder(body, 'ro');
    expect(heard).toEqual([[[31, 32], 'TLKM', false]]);
  });

  it('getOrders reads every exchange id as a big integer', async () => {
    const answer = await orders.getOrders();
    expect(answer.data?.map((o) => o.jatsIdInt)).toEqual([123456789012345678901n, 0n]);
  });

  it('the haircut answer is the number in percent', async () => {
    expect((await portfolio.getStockHaircut('BBCA')).data).toBe(30);
  });

  it('without a trading token nothing is sent', async () => {
    const none = createPortfolioService(() => '');
    const answer = await none.getBalance();
    expect(answer).toMatchObject({ success: false, message: 'No trade session' });
    expect(seen).toHaveLength(0);
  });
});
