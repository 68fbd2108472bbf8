// The web engine's own remote inspector (switched on by its environment variable in sandbox
// builds): lists the pages of a running host and evaluates expressions in one of them.
import { randomBytes } from 'node:crypto';
import { request as httpRequest } from 'node:http';
import { createServer, type Socket } from 'node:net';
import { waitFor } from './host';

/** A bare WebSocket client (text frames only), enough for the inspector's JSON messages. */
export class TextSocket {
  readonly #socket: Socket;
  #buffer = Buffer.alloc(0);
  #fragments: Buffer[] = [];
  #listener: ((text: string) => void) | undefined;
  /** Messages that came before a listener was set (the first may come with the handshake). */
  #early: string[] = [];
  closed = false;

  set onMessage(listener: (text: string) => void) {
    this.#listener = listener;
    for (const text of this.#early.splice(0)) listener(text);
  }

  private constructor(socket: Socket, head: Buffer) {
    this.#socket = socket;
    socket.on('data', (chunk: Buffer) => this.#read(chunk));
    socket.on('close', () => (this.closed = true));
    socket.on('error', () => (this.closed = true));
    if (head.length) this.#read(head);
  }

  static open(url: string): Promise<TextSocket> {
    const u = new URL(url);
    return new Promise((resolve, reject) => {
      const req = httpRequest({
        host: u.hostname,
        port: u.port,
        path: u.pathname + u.search,
        headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': randomBytes(16).toString('base64') },
      });
      req.on('upgrade', (_res, socket, head) => resolve(new TextSocket(socket, head)));
      req.on('response', (res) => reject(new Error(`no upgrade: ${res.statusCode}`)));
      req.on('error', reject);
      req.end();
    });
  }

  send(text: string): void {
    this.#frame(0x1, Buffer.from(text, 'utf8'));
  }

  close(): void {
    if (!this.closed) this.#socket.destroy();
    this.closed = true;
  }

  #frame(opcode: number, payload: Buffer): void {
    const mask = randomBytes(4);
    const len = payload.length;
    const head = len < 126 ? Buffer.from([0x80 | opcode, 0x80 | len]) : len < 65536 ? Buffer.alloc(4) : Buffer.alloc(10);
    if (len >= 126 && len < 65536) {
      head[0] = 0x80 | opcode;
      head[1] = 0x80 | 126;
      head.writeUInt16BE(len, 2);
    } else if (len >= 65536) {
      head[0] = 0x80 | opcode;
      head[1] = 0x80 | 127;
      head.writeBigUInt64BE(BigInt(len), 2);
    }
    const body = Buffer.from(payload);
    for (let i = 0; i < body.length; i++) body[i] ^= mask[i & 3];
    this.#socket.write(Buffer.concat([head, mask, body]));
  }

  #read(chunk: Buffer): void {
    this.#buffer = Buffer.concat([this.#buffer, chunk]);
    for (;;) {
      const b = this.#buffer;
      if (b.length < 2) return;
      let len = b[1] & 0x7f;
      let offset = 2;
      if (len === 126) {
        if (b.length < 4) return;
        len = b.readUInt16BE(2);
        offset = 4;
      } else if (len === 127) {
        if (b.length < 10) return;
        len = Number(b.readBigUInt64BE(2));
        offset = 10;
      }
      if (b.length < offset + len) return;
      const fin = (b[0] & 0x80) !== 0;
      const opcode = b[0] & 0x0f;
      const payload = b.subarray(offset, offset + len);
      this.#buffer = b.subarray(offset + len);
      if (opcode === 0x9) this.#frame(0xa, payload);
      else if (opcode === 0x8) this.close();
      else if (opcode === 0x1 || opcode === 0x0) {
        this.#fragments.push(Buffer.from(payload));
        if (fin) {
          const text = Buffer.concat(this.#fragments).toString('utf8');
          this.#fragments = [];
          if (this.#listener) this.#listener(text);
          else this.#early.push(text);
        }
      }
    }
  }
}

export interface Target {
  name: string;
  url: string;
  socketPath: string;
}

/** One inspected page: evaluates expressions in it and hands back their values. */
export class InspectedPage {
  #nextId = 1;
  /** The page's current target; a navigation may swap it for a new one. */
  #pageTarget: string | undefined;
  readonly #answers = new Map<number, { result?: Record<string, unknown>; error?: { message: string } }>();

  private constructor(
    readonly socket: TextSocket,
    readonly target: Target,
  ) {
    socket.onMessage = (text) => {
      const msg = JSON.parse(text);
      const params = msg.params ?? {};
      if (msg.method === 'Target.targetCreated' && params.targetInfo?.type === 'page' && !params.targetInfo.isProvisional) this.#pageTarget = params.targetInfo.targetId;
      if (msg.method === 'Target.didCommitProvisionalTarget') this.#pageTarget = params.newTargetId;
      if (msg.method === 'Target.targetDestroyed' && params.targetId === this.#pageTarget) this.#pageTarget = undefined;
      if (msg.method === 'Target.dispatchMessageFromTarget') {
        const inner = JSON.parse(params.message);
        if (typeof inner.id === 'number') this.#answers.set(inner.id, inner);
      }
    };
  }

  /** `announceMs`: how long to wait for the page; a target listed just before its process died never announces one. */
  static async attach(port: number, target: Target, announceMs?: number): Promise<InspectedPage> {
    const page = new InspectedPage(await TextSocket.open(`ws://127.0.0.1:${port}${target.socketPath}`), target);
    try {
      await waitFor(() => page.#pageTarget, 'the inspector to announce the page', announceMs);
    } catch (e) {
      page.close();
      throw e;
    }
    return page;
  }

  async #call(method: string, params: Record<string, unknown>, about = ''): Promise<Record<string, unknown>> {
    const id = this.#nextId++;
    const send = () => {
      const target = this.#pageTarget;
      if (target !== undefined) this.socket.send(JSON.stringify({ id, method: 'Target.sendMessageToTarget', params: { targetId: target, message: JSON.stringify({ id, method, params }) } }));
      return target;
    };
    let sentTo = send();
    const answer = await waitFor(() => {
      const a = this.#answers.get(id);
      if (a) return a;
      // A target that went away with the message (the page navigated) never answers: send it again.
      if (sentTo !== this.#pageTarget) sentTo = send();
      return undefined;
    }, `the answer to ${method}${about}`);
    if (answer.error) throw new Error(`${method}: ${answer.error.message}`);
    return answer.result!;
  }

  /**
   * Runs an expression and waits for no answer: for an act that closes the page (signing in hands the window
   * over), whose answer may never come back.
   */
  fire(expression: string): void {
    const target = this.#pageTarget;
    if (target === undefined) throw new Error('no page to run in');
    const id = this.#nextId++;
    const message = { id, method: 'Runtime.evaluate', params: { expression: `void (${expression})` } };
    this.socket.send(JSON.stringify({ id, method: 'Target.sendMessageToTarget', params: { targetId: target, message: JSON.stringify(message) } }));
  }

  /** The value of an expression in the page; a promise is awaited. A thrown value is returned as `{thrown}`. */
  async evaluate<T = unknown>(expression: string): Promise<T> {
    const wrapped = `(async () => { try { return { value: await (${expression}) }; } catch (e) { return { thrown: typeof e === 'string' ? e : String(e) }; } })()`;
    const about = ` (${expression.slice(0, 80)})`;
    const first = (await this.#call('Runtime.evaluate', { expression: wrapped, returnByValue: false }, about)) as { result: { objectId?: string } };
    const settled = (await this.#call('Runtime.awaitPromise', { promiseObjectId: first.result.objectId, returnByValue: true }, about)) as {
      result: { value: { value?: unknown; thrown?: string } };
    };
    const out = settled.result.value;
    return (out.thrown !== undefined ? { thrown: out.thrown } : out.value) as T;
  }

  close(): void {
    this.socket.close();
  }
}

export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const port = (server.address() as { port: number }).port;
  await new Promise((r) => server.close(r));
  return port;
}

const decode = (s: string) => s.replace(/&amp;/g, '&').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"');

/** The pages the inspector lists: name, address and the socket path to inspect it. */
export async function targets(port: number): Promise<Target[]> {
  try {
    const res = await fetch(`http://127.0.0.1:${port}/`);
    const html = await res.text();
    const out: Target[] = [];
    const row = /<div class="targetname">(.*?)<\/div><div class="targeturl">(.*?)<\/div>.*?\+\s*'(\/socket\/\d+\/\d+\/WebPage)'/g;
    for (let m; (m = row.exec(html)); ) out.push({ name: decode(m[1]), url: decode(m[2]), socketPath: m[3] });
    return out;
  } catch {
    return [];
  }
}
