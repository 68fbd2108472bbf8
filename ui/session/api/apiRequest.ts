import { APP_VERSION, BUILD_REVISION, ENDPOINT_CONFIG } from '../../shell/config';
import { inHost, osFacts } from '../../shell/host';
import { isBoundReached } from '../../shell/modal/modalStack';
import { currentAccessToken } from '../session/state';
import { markSessionExpired } from '../session/expiry';
import { downloadFileName, saveFilter } from './downloadName';
import { httpFetch } from './httpFetch';
import type { HttpResponse } from './httpTypes';
import { saveBytesInHost } from './hostSave';
import { noteAvailable, reloadForUnavailable } from './unavailable';

export type HttpMethod = 'get' | 'post' | 'put' | 'delete';
export type QueryValue = string | number | boolean | null | undefined;

export interface ApiRequestOptions {
  /** Path under the REST base URL, such as "/identity/login". */
  url: string;
  method?: HttpMethod;
  /** A multipart form is sent as it is; anything else as its JSON text. */
  payload?: unknown;
  abortSignal?: AbortSignal;
  /** Falsy values are dropped; lists must be joined by the caller. */
  queries?: Record<string, QueryValue>;
  /** Bearer of this call; the session's access token when absent or empty. */
  auth?: string;
  /** Whether a 503 answer reloads the page (default true). */
  refreshUnavailable?: boolean;
  defaultAppHeader?: boolean;
  appHeaders?: Record<string, string>;
}

export interface ApiDownloadOptions extends Omit<ApiRequestOptions, 'appHeaders'> {
  /** Name to save under; else the server's, else "download". */
  filename?: string;
}

/** The back end's JSON object as it came, with `success` and `code` added. */
export type ApiResult<T = unknown> = {
  data?: T;
  message?: string;
  success: boolean;
  code: number;
  canceled?: boolean;
  /** No usable answer came back (see `ApiFailure`): whether the call took effect is unknown. */
  lost?: boolean;
  [key: string]: unknown;
};

/** What a call returns when no usable answer arrived. */
export interface ApiFailure {
  canceled: boolean;
  /**
   * Sent, but no answer could be read: the connection failed, a 2xx came with a body that is not a JSON
   * object, or a held dialog's bound aborted it. The broker may have carried it out all the same.
   */
  lost?: true;
  success: false;
  message: string;
  code: number;
}

/** A download that did not end with the file handed over: the back end's object plus `code`. */
export type ApiDownloadFailure = ApiFailure | ({ code: number; message?: string } & Record<string, unknown>);

export const REQUEST_FAILED = 'REQUEST_FAILED';
export const FAILED_TO_SAVE_FILE = 'Failed to save file';

let baseUrlOverride: string | null = null;

/** Points every call at another REST base (tests against a local broker); null restores the built-in one. */
export function setApiBaseUrl(url: string | null): void {
  baseUrlOverride = url;
}

export function apiBaseUrl(): string {
  return baseUrlOverride ?? ENDPOINT_CONFIG.API_BASE_URL;
}

/** "web" in a browser; in the host, the platform it reports. */
export function platformTag(): string {
  return inHost() ? String(osFacts()?.platform ?? '') : 'web';
}

function applicationHeaders(): Record<string, string> {
  return {
    'X-HEADER': 't',
    'X-APP-VERSION': APP_VERSION,
    'X-APP-BUILD-REV': BUILD_REVISION,
    'X-APP-PLATFORM': platformTag(),
  };
}

export function buildQuery(queries: Record<string, QueryValue>): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(queries)) {
    if (value) params.append(name, String(value));
  }
  return params.toString();
}

function buildUrl(url: string, queries: Record<string, QueryValue> | undefined): string {
  const full = apiBaseUrl() + url;
  return queries ? `${full}?${buildQuery(queries)}` : full;
}

function bearer(auth: string | undefined): string {
  return 'Bearer ' + (auth ? auth : currentAccessToken());
}

function isMultipart(payload: unknown): payload is FormData {
  return typeof FormData !== 'undefined' && payload instanceof FormData;
}

function encodePayload(payload: unknown): string | FormData | undefined {
  if (payload === undefined) return undefined;
  return isMultipart(payload) ? payload : JSON.stringify(payload);
}

function isCancel(err: unknown, signal: AbortSignal | undefined): boolean {
  // A call aborted at its bound was not called off by anyone: its answer is missing.
  if (signal?.aborted) return !isBoundReached(signal);
  if (typeof err === 'string') return err.includes('cancel') || err.includes('abort');
  if (err && typeof err === 'object') {
    const e = err as { name?: unknown; message?: unknown };
    if (e.name === 'AbortError') return true;
    const text = String(e.message ?? err).toLowerCase();
    return text.includes('cancel') || text.includes('abort');
  }
  return false;
}

function failure(err: unknown, signal?: AbortSignal): ApiFailure {
  const canceled = isCancel(err, signal);
  return canceled
    ? { canceled, success: false, message: REQUEST_FAILED, code: 501 }
    : { canceled, lost: true, success: false, message: REQUEST_FAILED, code: 501 };
}

/** An answer arrived but could not be read; only a 2xx may hide a call carried out. */
class UnreadableAnswer extends Error {
  constructor(readonly status: number) {
    super('Answer is not a JSON object');
  }
}

async function readJsonObject(response: HttpResponse): Promise<Record<string, unknown>> {
  let parsed: unknown;
  try {
    parsed = await response.json();
  } catch (err) {
    // A body cut off on its way is a failed connection; a whole body that is not JSON is unreadable.
    if (err instanceof SyntaxError) throw new UnreadableAnswer(response.status);
    throw err;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    throw new UnreadableAnswer(response.status);
  }
  return parsed as Record<string, unknown>;
}

function reactToStatus(status: number, refreshUnavailable: boolean): void {
  if (status >= 200 && status <= 299) noteAvailable();
  if (status === 401 || status === 403) markSessionExpired();
  if (status === 503 && refreshUnavailable) reloadForUnavailable();
}

/** Every REST call goes through here. Never rejects: every outcome is a value. */
export async function apiRequest<T = unknown>(options: ApiRequestOptions): Promise<ApiResult<T>> {
  try {
    const headers: Record<string, string> = { Authorization: bearer(options.auth) };
    if (!isMultipart(options.payload)) headers['Content-Type'] = 'application/json';
    if (options.defaultAppHeader || options.appHeaders) {
      Object.assign(headers, options.appHeaders ?? {}, applicationHeaders());
    }
    const response = await httpFetch(buildUrl(options.url, options.queries), {
      method: (options.method ?? 'get').toUpperCase(),
      headers,
      signal: options.abortSignal,
      body: encodePayload(options.payload),
    });
    const result = await readJsonObject(response);
    result.success = response.status >= 200 && response.status <= 299;
    result.code = response.status;
    reactToStatus(response.status, options.refreshUnavailable ?? true);
    return result as ApiResult<T>;
  } catch (err) {
    if (err instanceof UnreadableAnswer && (err.status < 200 || err.status > 299)) {
      return { canceled: false, success: false, message: REQUEST_FAILED, code: 501 } as ApiResult<T>;
    }
    return failure(err, options.abortSignal) as ApiResult<T>;
  }
}

function clickDownloadLink(blob: Blob, fileName: string): void {
  const href = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = href;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(href);
  }
}

/** The twin of `apiRequest` for an answer that is a file: offers it to the user to save. */
export async function apiDownload(options: ApiDownloadOptions): Promise<void | ApiDownloadFailure> {
  try {
    const headers: Record<string, string> = { Authorization: bearer(options.auth) };
    // A multipart form gets its type (with the boundary) from the transport; an empty type would hide it.
    if (!isMultipart(options.payload)) headers['Content-Type'] = 'application/json';
    if (options.defaultAppHeader) Object.assign(headers, applicationHeaders());
    const response = await httpFetch(buildUrl(options.url, options.queries), {
      method: (options.method ?? 'get').toUpperCase(),
      headers,
      signal: options.abortSignal,
      body: encodePayload(options.payload),
    });

    if (response.status !== 200) {
      const result = await readJsonObject(response);
      result.code = response.status;
      reactToStatus(response.status, options.refreshUnavailable ?? true);
      return result as ApiDownloadFailure;
    }

    noteAvailable();
    const fileName = downloadFileName(options.filename, response.headers.get('content-disposition'));
    if (!inHost()) {
      clickDownloadLink(await response.blob(), fileName);
      return;
    }
    const bytes = new Uint8Array(await response.arrayBuffer());
    const saved = await saveBytesInHost(bytes, fileName, saveFilter(fileName));
    if (saved === 'failed') {
      return { canceled: false, code: 501, message: FAILED_TO_SAVE_FILE, success: false };
    }
    return;
  } catch (err) {
    return failure(err, options.abortSignal);
  }
}
