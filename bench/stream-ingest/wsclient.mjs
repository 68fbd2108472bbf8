// A bare WebSocket client over node:net for the market stream: it only counts text frames, so what it
// measures is how fast sim gets frames onto the wire, not what any client does with them.
import { randomBytes } from 'node:crypto';
import net from 'node:net';

const TRADE = Buffer.from('trade$');
const PRICE = Buffer.from('price$');

function startsWith(buf, start, end, prefix) {
  if (end - start < prefix.length) return false;
  for (let i = 0; i < prefix.length; i++) if (buf[start + i] !== prefix[i]) return false;
  return true;
}

/** Digits from `start` up to the first "|" as a number. */
function readNumber(buf, start, end) {
  let n = 0;
  for (let i = start; i < end; i++) {
    const c = buf[i];
    if (c === 0x7c) break;
    n = n * 10 + (c - 48);
  }
  return n;
}

function readCode(buf, start, end) {
  let i = start;
  while (i < end && buf[i] !== 0x7c) i++;
  return buf.toString('latin1', start, i);
}

/** A client frame (clients must mask). */
function clientFrame(opcode, payload = Buffer.alloc(0)) {
  if (payload.length > 125) throw new Error('control-sized frames only');
  const mask = randomBytes(4);
  const out = Buffer.alloc(6 + payload.length);
  out[0] = 0x80 | opcode;
  out[1] = 0x80 | payload.length;
  mask.copy(out, 2);
  for (let i = 0; i < payload.length; i++) out[6 + i] = payload[i] ^ mask[i & 3];
  return out;
}

/**
 * Opens ws://host:port/market?key=... and calls onText(kind, value) for every text frame; kind is
 * "trade" (value: its id), "price" (value: its code) or "other" (value: null).
 */
export function openMarketStream({ host, port, key, onText }) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host, port });
    socket.setNoDelay(true);
    let upgraded = false;
    let pending = null;
    const wsKey = randomBytes(16).toString('base64');

    const fail = (err) => {
      socket.destroy();
      reject(err);
    };
    socket.once('error', fail);
    socket.on('connect', () => {
      socket.write(
        `GET /market?key=${encodeURIComponent(key)} HTTP/1.1\r\nHost: ${host}:${port}\r\nUpgrade: websocket\r\n` +
          `Connection: Upgrade\r\nSec-WebSocket-Key: ${wsKey}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
      );
    });

    const parse = (buf) => {
      let off = 0;
      while (buf.length - off >= 2) {
        const b0 = buf[off];
        let len = buf[off + 1] & 0x7f;
        let head = 2;
        if (len === 126) {
          if (buf.length - off < 4) break;
          len = buf.readUInt16BE(off + 2);
          head = 4;
        } else if (len === 127) {
          if (buf.length - off < 10) break;
          len = Number(buf.readBigUInt64BE(off + 2));
          head = 10;
        }
        if (buf.length - off < head + len) break;
        const start = off + head;
        const end = start + len;
        const opcode = b0 & 0x0f;
        if (opcode === 1 || opcode === 0) {
          if (startsWith(buf, start, end, TRADE)) onText('trade', readNumber(buf, start + TRADE.length, end));
          else if (startsWith(buf, start, end, PRICE)) onText('price', readCode(buf, start + PRICE.length, end));
          else onText('other', null);
        } else if (opcode === 9) {
          socket.write(clientFrame(10, buf.subarray(start, end)));
        } else if (opcode === 8) {
          socket.end();
        }
        off = end;
      }
      return off;
    };

    socket.on('data', (chunk) => {
      let buf = pending ? Buffer.concat([pending, chunk]) : chunk;
      pending = null;
      if (!upgraded) {
        const at = buf.indexOf('\r\n\r\n');
        if (at < 0) {
          pending = buf;
          return;
        }
        const status = buf.toString('latin1', 0, buf.indexOf('\r\n'));
        if (!/^HTTP\/1\.1 101/.test(status)) return fail(new Error(`handshake refused: ${status}`));
        upgraded = true;
        socket.off('error', fail);
        socket.on('error', () => {});
        resolve({
          close() {
            if (!socket.destroyed) {
              socket.write(clientFrame(8, Buffer.from([0x03, 0xe8])));
              socket.end();
              setTimeout(() => socket.destroy(), 500).unref();
            }
          },
        });
        buf = buf.subarray(at + 4);
      }
      const used = parse(buf);
      if (used < buf.length) pending = Buffer.from(buf.subarray(used));
    });
  });
}
