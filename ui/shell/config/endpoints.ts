import { settings } from 'virtual:vantrel-build';

export interface EndpointConfig {
  readonly API_BASE_URL: string;
  readonly CHART_BASE_URL: string;
  readonly CHART_API_BASE_URL: string;
  readonly UPDATE_URL: string;
  readonly SOCKET_BASE_URL: string;
}

/**
 * A stream base written as a bare path (no "://") is taken relative to the page, so that a page served by
 * the broker itself reaches the streams on its own host: "wss" under https, "ws" otherwise.
 */
export function resolveSocketBase(value: string, page: Pick<Location, 'protocol' | 'host'> | undefined = globalThis.location): string {
  if (value.includes('://') || !page) return value;
  return (page.protocol === 'https:' ? 'wss' : 'ws') + '://' + page.host + value;
}

export const ENDPOINT_CONFIG: EndpointConfig = Object.freeze({
  API_BASE_URL: settings.apiBaseUrl,
  CHART_BASE_URL: settings.chartBaseUrl,
  CHART_API_BASE_URL: settings.chartApiBaseUrl,
  UPDATE_URL: settings.updateUrl,
  SOCKET_BASE_URL: resolveSocketBase(settings.socketBaseUrl),
});
