import { beforeEach, describe, expect, it, vi } from 'vitest';

const calls: Array<Record<string, unknown>> = [];
vi.mock('../../session/api/apiRequest', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../session/api/apiRequest')>();
  return {
    ...real,
    apiRequest: (options: Record<string, unknown>) => {
      calls.push(options);
      return Promise.resolve({ success: true, code: 200, data: null });
    },
  };
});

const { catalogService, miscService, moverService, restPath } = await import('./services');

beforeEach(() => {
  calls.length = 0;
});

describe('REST paths', () => {
  it.each([
    ['BBCA', '/catalog/company/BBCA/price'],
    ['A/B', '/catalog/company/A%2FB/price'],
    ['X?y=1#z', '/catalog/company/X%3Fy%3D1%23z/price'],
    ['%2e%2e', '/catalog/company/%252e%252e/price'],
    ['..', null],
    ['.', null],
    ['', null],
  ])('code %j gives %j', (code, path) => expect(restPath`/catalog/company/${code}/price`).toBe(path));

  it('a refused code sends nothing and answers as a failed request', async () => {
    const answer = await catalogService.getByCode('..');
    expect(answer).toMatchObject({ success: false, message: 'REQUEST_FAILED' });
    expect(calls).toHaveLength(0);
  });

  it('each method asks its endpoint', async () => {
    const signal = new AbortController().signal;
    await catalogService.search({ q: 'bank' }, signal);
    await catalogService.getByCode('BB/CA');
    await catalogService.getPrice('BBCA', signal, 'TN');
    await catalogService.getPrice('BBCA');
    await catalogService.getPriceMany(['BBCA', 'TLKM']);
    await catalogService.getOrderBook('BBCA');
    await catalogService.getCompanyProfile(signal, 'BBCA');
    await catalogService.getSpecialBoard(signal, 'fca', { page: 0, size: 20 });
    await miscService.getMarketStatus();
    await miscService.getServerTime();
    await moverService.getMovers('gainer');
    expect(calls.map((c) => [c.url, c.queries ?? null])).toEqual([
      ['/catalog/company/search', { q: 'bank' }],
      ['/catalog/company/BB%2FCA', null],
      ['/catalog/company/BBCA/price', { board: 'TN' }],
      ['/catalog/company/BBCA/price', { board: '' }],
      ['/catalog/company/price', { codes: 'BBCA,TLKM' }],
      ['/catalog/company/BBCA/order-book', null],
      ['/catalog/company/BBCA/profile', null],
      ['/catalog/company/special/fca', { page: 0, size: 20 }],
      ['/catalog/misc/market-status', null],
      ['/catalog/misc/server-time', null],
      ['/trade-book/mover/gainer', { count: 10 }],
    ]);
    expect(calls[0].abortSignal).toBe(signal);
    expect(calls.every((c) => (c.method ?? 'get') === 'get')).toBe(true);
  });
});
