// A loopback HTTP server for the two answers the sandbox broker cannot give yet: a 401 whose body is not
// JSON, and a file answer with a Content-Disposition header.
//   GET|POST /api/plain-401            -> 401, text/html body
//   GET|POST /api/file?cd=<header>     -> 200, bytes "xlsx-bytes", Content-Disposition = cd when given
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface Fixture {
  apiUrl: string;
  stop(): Promise<void>;
}

export async function startFixture(): Promise<Fixture> {
  const server: Server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    req.resume();
    if (url.pathname === '/api/plain-401') {
      res.writeHead(401, { 'Content-Type': 'text/html' });
      res.end('<html><body>Unauthorized</body></html>');
      return;
    }
    if (url.pathname === '/api/file') {
      const headers: Record<string, string> = { 'Content-Type': 'application/octet-stream' };
      const cd = url.searchParams.get('cd');
      if (cd !== null) headers['Content-Disposition'] = cd;
      res.writeHead(200, headers);
      res.end('xlsx-bytes');
      return;
    }
    res.writeHead(404, { 'Content-Type': 'application/json' });
    res.end('{"data":null,"message":"Not Found"}');
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    apiUrl: `http://127.0.0.1:${port}/api`,
    stop: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}
