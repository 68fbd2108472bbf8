import type { HostInvoke, HttpFetch, HttpFetchInit, HttpResponse } from './httpTypes';

// The host's HTTP plug-in works in steps: register the request (answers a request id), send it
// (answers status, headers and a body id), then read the body chunk by chunk. Each chunk carries a
// trailing flag byte: 1 marks the end (the chunk's other bytes are not used), anything else means
// "more follows" and the bytes before the flag are body data.

const NO_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

export const REQUEST_CANCELLED = 'Request cancelled';

function cancelledError(): Error {
  const err = new Error(REQUEST_CANCELLED);
  err.name = 'AbortError';
  return err;
}

interface SendAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: Array<[string, string]>;
  rid: number;
}

function toBytes(chunk: unknown): Uint8Array {
  if (chunk instanceof ArrayBuffer) return new Uint8Array(chunk);
  if (ArrayBuffer.isView(chunk)) return new Uint8Array(chunk.buffer, chunk.byteOffset, chunk.byteLength);
  if (Array.isArray(chunk)) return Uint8Array.from(chunk as number[]);
  throw new Error('Unexpected body chunk from the host');
}

function concat(parts: Uint8Array[], total: number): Uint8Array {
  const out = new Uint8Array(total);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.byteLength;
  }
  return out;
}

/** Builds the request's body bytes and the headers the request object adds by itself (a multipart type). */
async function encodeBody(
  url: string,
  init: HttpFetchInit,
): Promise<{ bytes: Uint8Array | null; implied: Headers }> {
  if (init.body === undefined || init.body === null) return { bytes: null, implied: new Headers() };
  if (init.body instanceof Uint8Array) return { bytes: init.body, implied: new Headers() };
  const req = new Request(url, { method: 'POST', body: init.body as BodyInit });
  const bytes = new Uint8Array(await req.arrayBuffer());
  return { bytes, implied: req.headers };
}

class HostResponse implements HttpResponse {
  readonly ok: boolean;
  private consumed = false;

  constructor(
    readonly status: number,
    readonly statusText: string,
    readonly url: string,
    readonly headers: Headers,
    private readonly readAll: () => Promise<Uint8Array>,
  ) {
    this.ok = status >= 200 && status <= 299;
  }

  async arrayBuffer(): Promise<ArrayBuffer> {
    if (this.consumed) throw new TypeError('Body has already been read');
    this.consumed = true;
    const bytes = await this.readAll();
    return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
  }

  async text(): Promise<string> {
    return new TextDecoder().decode(await this.arrayBuffer());
  }

  async json(): Promise<unknown> {
    return JSON.parse(await this.text());
  }

  async blob(): Promise<Blob> {
    const type = this.headers.get('content-type') ?? '';
    return new Blob([await this.arrayBuffer()], { type });
  }
}

/** `httpFetch` for the desktop host, over its command bridge. */
export function createHostHttpFetch(invoke: HostInvoke): HttpFetch {
  return async (url, init = {}) => {
    const signal = init.signal;
    if (signal?.aborted) throw cancelledError();

    const { bytes, implied } = await encodeBody(url, init);
    const headers: Array<[string, string]> = [];
    const given = new Set<string>();
    for (const [name, value] of Object.entries(init.headers ?? {})) {
      headers.push([name, value]);
      given.add(name.toLowerCase());
    }
    implied.forEach((value, name) => {
      if (!given.has(name.toLowerCase())) headers.push([name, value]);
    });

    const request = { method: (init.method ?? 'GET').toUpperCase(), url, headers };
    // A body travels as raw bytes beside the request description; without one, plain JSON arguments.
    const rid = (await (bytes
      ? invoke('plugin:http|fetch', bytes, {
          headers: { 'Vantrel-Fetch': encodeURIComponent(JSON.stringify(request)) },
        })
      : invoke('plugin:http|fetch', { clientConfig: { ...request, data: null } }))) as number;

    if (signal?.aborted) {
      void invoke('plugin:http|fetch_cancel', { rid }).catch(() => {});
      throw cancelledError();
    }

    const onAbortSend = () => {
      void invoke('plugin:http|fetch_cancel', { rid }).catch(() => {});
    };
    signal?.addEventListener('abort', onAbortSend, { once: true });
    let answer: SendAnswer;
    try {
      answer = (await invoke('plugin:http|fetch_send', { rid })) as SendAnswer;
    } catch (err) {
      if (signal?.aborted) throw cancelledError();
      throw err;
    } finally {
      signal?.removeEventListener('abort', onAbortSend);
    }
    if (signal?.aborted) throw cancelledError();

    const bodyRid = answer.rid;
    const hasBody = !NO_BODY_STATUSES.has(answer.status);
    const readAll = async (): Promise<Uint8Array> => {
      if (!hasBody) return new Uint8Array(0);
      const parts: Uint8Array[] = [];
      let total = 0;
      const onAbortRead = () => {
        void invoke('plugin:http|fetch_cancel_body', { rid: bodyRid }).catch(() => {});
      };
      signal?.addEventListener('abort', onAbortRead, { once: true });
      try {
        for (;;) {
          if (signal?.aborted) throw cancelledError();
          const chunk = toBytes(await invoke('plugin:http|fetch_read_body', { rid: bodyRid }));
          if (signal?.aborted) throw cancelledError();
          if (chunk.byteLength === 0) throw new Error('Empty body chunk from the host');
          if (chunk[chunk.byteLength - 1] === 1) break;
          const data = chunk.subarray(0, chunk.byteLength - 1);
          parts.push(data);
          total += data.byteLength;
        }
      } finally {
        signal?.removeEventListener('abort', onAbortRead);
      }
      return concat(parts, total);
    };

    return new HostResponse(answer.status, answer.statusText, answer.url, new Headers(answer.headers), readAll);
  };
}
