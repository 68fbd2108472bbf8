/** The part of a fetch answer that the request helpers read; the page's own `Response` fits it. */
export interface HttpResponse {
  readonly status: number;
  readonly statusText: string;
  readonly url: string;
  readonly headers: Headers;
  readonly ok: boolean;
  json(): Promise<unknown>;
  text(): Promise<string>;
  blob(): Promise<Blob>;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface HttpFetchInit {
  method?: string;
  headers?: Record<string, string>;
  signal?: AbortSignal;
  body?: string | FormData | Uint8Array | null;
}

export type HttpFetch = (url: string, init?: HttpFetchInit) => Promise<HttpResponse>;

/** The host's command call: resolves with the JSON answer, or an ArrayBuffer for byte answers. */
export type HostInvoke = (cmd: string, args?: unknown, options?: { headers?: Record<string, string> }) => Promise<unknown>;
