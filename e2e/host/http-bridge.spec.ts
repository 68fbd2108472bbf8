import { test, expect } from '@playwright/test';
import { createServer, type IncomingMessage, type Server } from 'node:http';
import { HostProcess, TestUser } from '../support/host';

// An HTTP fetch from a page of the application, through the bridge and the host's HTTP
// plug-in, to the sandbox build's first private address (plain HTTP, port 80) on loopback.
// That address is used by no other test, so this file does not compete for port 4000.
const HOST = '127.0.0.2';

type Seen = { method: string; url: string; form: string | undefined; body: string };

function listen(port: number, seen: Seen[]): Promise<Server | string> {
  return new Promise((resolve) => {
    const server = createServer((req: IncomingMessage, res) => {
      let body = '';
      req.on('data', (c) => (body += c));
      req.on('end', () => {
        seen.push({ method: req.method ?? '', url: req.url ?? '', form: req.headers['x-app-form'] as string | undefined, body });
        res.writeHead(200, { 'Content-Type': 'application/json', 'Set-Cookie': 'probe=1; Max-Age=60; Path=/' });
        res.end(JSON.stringify({ data: { echo: body, big: 'x'.repeat(150_000) }, message: 'ok' }));
      });
    });
    server.once('error', (e: NodeJS.ErrnoException) => resolve(e.code ?? String(e)));
    server.listen(port, HOST, () => resolve(server));
  });
}

// What the UI's host transport does: register, send, read the chunks up to the end marker.
const FETCH = (url: string, method: string, body: string | null) => `
  const rid = await host.invoke('plugin:http|fetch', { clientConfig: {
    method: ${JSON.stringify(method)}, url: ${JSON.stringify(url)},
    headers: [['Content-Type', 'application/json'], ['X-APP-FORM', 'e2e']],
    data: ${body === null ? 'null' : `Array.from(new TextEncoder().encode(${JSON.stringify(body)}))`} } });
  const sent = await host.invoke('plugin:http|fetch_send', { rid });
  const parts = [];
  let chunks = 0;
  for (;;) {
    const chunk = new Uint8Array(await host.invoke('plugin:http|fetch_read_body', { rid: sent.rid }));
    chunks++;
    if (chunk[chunk.length - 1] === 1) break;
    parts.push(chunk.subarray(0, chunk.length - 1));
  }
  const all = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  parts.reduce((at, p) => (all.set(p, at), at + p.length), 0);
  const text = new TextDecoder().decode(all);
  return { status: sent.status, url: sent.url, chunks, json: JSON.parse(text),
           type: sent.headers.find(([n]) => n === 'content-type')?.[1] };
`;

test.describe('HTTP through the host', () => {
  test.skip(!process.env.DISPLAY, 'needs the test display (scripts/display.sh)');

  const seen: Seen[] = [];
  const outside: Seen[] = [];
  let server: Server | undefined;
  let other: Server | undefined;
  let user: TestUser;
  let host: HostProcess;

  test.beforeAll(async () => {
    const a = await listen(80, seen);
    const b = await listen(81, outside);
    if (typeof a !== 'string') server = a;
    if (typeof b !== 'string') other = b;
  });
  test.afterAll(() => {
    server?.close();
    other?.close();
  });
  test.beforeEach(() => {
    test.skip(!server || !other, `cannot listen on ${HOST}:80/81 on this machine`);
    seen.length = 0;
    outside.length = 0;
    user = new TestUser();
    host = new HostProcess(user);
  });
  test.afterEach(async () => {
    host.stop();
    await host.exited;
    await user.disposeWhenReleased();
  });

  test('a page fetches from the sandbox address through the bridge, body in chunks', async () => {
    await host.ready();
    const answer = await host.eval<{ status: number; url: string; chunks: number; json: any; type: string }>(
      FETCH(`http://${HOST}/api/echo?x=1`, 'POST', '{"a":1}'),
    );
    expect(answer.status).toBe(200);
    expect(answer.url).toBe(`http://${HOST}/api/echo?x=1`);
    expect(answer.type).toBe('application/json');
    expect(answer.json.data.echo).toBe('{"a":1}');
    expect(answer.json.data.big).toHaveLength(150_000);
    expect(answer.chunks).toBeGreaterThan(1);
    expect(seen).toEqual([{ method: 'POST', url: '/api/echo?x=1', form: 'e2e', body: '{"a":1}' }]);
  });

  test('an address outside the scope is refused before any connection', async () => {
    await host.ready();
    const error = await host.eval(FETCH(`http://${HOST}:81/api/echo`, 'GET', null)).then(
      () => 'resolved',
      (e: Error) => e.message,
    );
    expect(error).toBe(`url not allowed on the configured scope: http://${HOST}:81/api/echo`);
    expect(outside).toEqual([]);
  });
});
