// A forward proxy to the test's own sim. Routed calls (context.route) are dropped by the browser when the
// page that made them unloads, so calls meant to outlive a page (keep-alive on reload or close) are carried
// over the network instead: the context sends everything for the sandbox address through this proxy.
import type { Browser, BrowserContext } from '@playwright/test';
import http from 'node:http';
import net from 'node:net';
import type { Sim } from './sim';

export interface SandboxProxy {
  /** A new context whose calls to the sandbox address reach sim through the proxy. */
  newContext(browser: Browser): Promise<BrowserContext>;
  close(): Promise<void>;
}

export async function startSandboxProxy(sim: () => Sim): Promise<SandboxProxy> {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const out = http.request(
      // A connection of its own per request: a kept-alive one that sim has closed fails the page's request.
      { host: '127.0.0.1', port: sim().port, path: url.pathname + url.search, method: req.method, headers: req.headers, agent: false },
      (answer) => {
        res.writeHead(answer.statusCode ?? 502, answer.headers);
        answer.pipe(res);
      },
    );
    out.on('error', () => res.destroy());
    req.pipe(out);
  });
  const sockets = new Set<net.Socket>();
  const track = (socket: net.Socket) => {
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
  };
  server.on('connection', track);
  // Streams (ws://) go through a tunnel.
  server.on('connect', (_req, socket, head) => {
    const upstream = net.connect(sim().port, '127.0.0.1', () => {
      socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
      upstream.write(head);
      upstream.pipe(socket);
      socket.pipe(upstream);
    });
    track(upstream);
    upstream.on('error', () => socket.destroy());
    socket.on('error', () => upstream.destroy());
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', () => resolve()));
  const port = (server.address() as net.AddressInfo).port;
  return {
    // Loopback addresses skip a proxy unless told otherwise.
    newContext: (browser) => browser.newContext({ proxy: { server: `http://127.0.0.1:${port}`, bypass: '<-loopback>' } }),
    close: () =>
      new Promise<void>((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
