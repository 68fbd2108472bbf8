import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { get } from 'svelte/store';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setApiBaseUrl } from '../../session/api/apiRequest';
import { toastQueue } from '../../shell/toast/toastStore';
import { createSearchPopup } from '../../shell/search/searchPopup';
import { searchStocks } from './stockSearch';

// A loopback stand-in for the catalog's search endpoint: it records every query it is asked.
let server: Server;
const seen: string[] = [];
let failNext: { status: number; message: string } | null = null;

beforeAll(async () => {
  server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    req.resume();
    res.setHeader('Access-Control-Allow-Origin', '*');
    if (url.pathname !== '/api/catalog/company/search') {
      res.writeHead(404, { 'Content-Type': 'application/json' }).end('{"data":null,"message":"Not Found"}');
      return;
    }
    const q = url.searchParams.get('q') ?? '';
    seen.push(q);
    if (failNext) {
      const { status, message } = failNext;
      failNext = null;
      res.writeHead(status, { 'Content-Type': 'application/json' }).end(JSON.stringify({ data: null, message }));
      return;
    }
    const data = [{ code: q.toUpperCase(), name: `Company ${q}`, logo: '' }];
    res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify({ data, message: '' }));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  setApiBaseUrl(`http://127.0.0.1:${(server.address() as AddressInfo).port}/api`);
});

afterAll(async () => {
  setApiBaseUrl(null);
  server.closeAllConnections();
  await new Promise<void>((resolve) => server.close(() => resolve()));
});

beforeEach(() => {
  seen.length = 0;
  for (const t of get(toastQueue.topRight)) toastQueue.close(t.id);
});

afterEach(() => {
  vi.useRealTimers();
});

const errors = () => get(toastQueue.topRight).filter((t) => t.variant === 'error').map((t) => t.message);

describe('stock search', () => {
  it('an empty text sends no request', async () => {
    expect(await searchStocks('', new AbortController().signal)).toEqual([]);
    expect(seen).toEqual([]);
  });

  it('sends the typed text as the query, reserved characters included', async () => {
    const items = await searchStocks('bb&c/a?x=1', new AbortController().signal);
    expect(seen).toEqual(['bb&c/a?x=1']);
    expect(items[0]!.code).toBe('BB&C/A?X=1');
  });

  it('a refusal shows the server\'s message and gives no items', async () => {
    failNext = { status: 400, message: 'Keyword too short' };
    expect(await searchStocks('b', new AbortController().signal)).toEqual([]);
    expect(errors()).toEqual(['Keyword too short']);
  });

  it('rows that are not companies are left out of the items', async () => {
    const garbled = [null, 'BBCA', { name: 'no code' }, { code: '' }, { code: 'TLKM', name: 'Telkom' }];
    const items = await searchStocks('t', new AbortController().signal, async () => ({ success: true, code: 200, data: garbled as never }));
    expect(items.map((i) => i.code)).toEqual(['TLKM']);
  });

  it('a cancelled search shows nothing', async () => {
    const controller = new AbortController();
    controller.abort();
    expect(await searchStocks('bbca', controller.signal)).toEqual([]);
    expect(errors()).toEqual([]);
  });
});

describe('stock typeahead over HTTP', () => {
  it('three keystrokes within 300 ms reach the endpoint as one request', async () => {
    // Only the page's timers are fake; the loopback request itself runs for real.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const popup = createSearchPopup({ onSearch: (text, signal) => searchStocks(text, signal) });
    popup.setSearch('t');
    vi.advanceTimersByTime(120);
    popup.setSearch('tl');
    vi.advanceTimersByTime(120);
    popup.setSearch('tlk');
    vi.advanceTimersByTime(300);
    await vi.waitFor(() => expect(get(popup.state).loading).toBe(false));
    expect(seen).toEqual(['tlk']);
    expect(get(popup.state).items).toMatchObject([{ code: 'TLK' }]);
    popup.dispose();
  });
});
