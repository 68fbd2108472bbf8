// A loopback WebSocket server that paces given frames out like sim's flood (a 5 ms tick), either one
// frame per message or `batch` frames per message joined by "\n", with all of a tick's messages in one
// socket write. It tells how much of the browser's ceiling is the cost of each message.
import { createHash } from 'node:crypto';
import http from 'node:http';

const TICK_MS = 5;
const GUID = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';

function serverFrame(text) {
  const payload = Buffer.from(text);
  const n = payload.length;
  const head = n < 126 ? Buffer.from([0x81, n]) : n < 65536 ? Buffer.from([0x81, 126, n >> 8, n & 0xff]) : null;
  if (!head) throw new Error('message too long');
  return Buffer.concat([head, payload]);
}

/** Starts the server on 127.0.0.1; `frames` is the pool that is cycled through. */
export function startReferenceServer(frames) {
  const server = http.createServer((_req, res) => {
    res.statusCode = 404;
    res.end();
  });
  const sockets = new Set();
  server.on('upgrade', (req, socket) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const key = req.headers['sec-websocket-key'];
    if (url.pathname !== '/feed' || typeof key !== 'string') return socket.destroy();
    const rate = Math.min(1e6, Math.max(1, Number(url.searchParams.get('rate')) || 1));
    const count = Math.min(1e7, Math.max(1, Number(url.searchParams.get('count')) || 1));
    const batch = Math.min(100, Math.max(1, Number(url.searchParams.get('batch')) || 1));
    const accept = createHash('sha1').update(key + GUID).digest('base64');
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.setNoDelay(true);
    sockets.add(socket);
    let sent = 0;
    const started = performance.now();
    const tick = setInterval(() => {
      const due = Math.min(count, Math.floor((rate * (performance.now() - started)) / 1000));
      const out = [];
      while (sent < due) {
        const k = Math.min(batch, due - sent);
        const lines = [];
        for (let i = 0; i < k; i++) lines.push(frames[(sent + i) % frames.length]);
        out.push(serverFrame(lines.join('\n')));
        sent += k;
      }
      if (out.length) socket.write(Buffer.concat(out));
      if (sent >= count) clearInterval(tick);
    }, TICK_MS);
    const stop = () => {
      clearInterval(tick);
      sockets.delete(socket);
    };
    socket.on('close', stop);
    socket.on('error', stop);
    // Client frames (a close) are not read; closing the socket is enough for this bench.
    socket.on('data', () => {});
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({
        port: server.address().port,
        close: () => {
          for (const s of sockets) s.destroy();
          server.close();
        },
      }),
    );
  });
}
