import type { EndpointConfig } from '../../shell/config/endpoints';

export const CHART_ERROR_TEXT = 'Something went wrong';

/** The origin of an http(s) address; null for anything else, which is never framed. */
export function httpOrigin(address: string): string | null {
  try {
    const url = new URL(address);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.origin : null;
  } catch {
    return null;
  }
}

/** The chart page's address for one stock, its query in the page's fixed order. */
export function chartAddress(code: string, light: boolean, config: Pick<EndpointConfig, 'CHART_BASE_URL' | 'CHART_API_BASE_URL'>): string {
  const query = new URLSearchParams([
    ['symbol', 'IDX:' + code],
    ['interval', 'D'],
    ['symboledit', '1'],
    ['saveimage', '0'],
    ['toolbarbg', light ? 'f1f3f6' : '1f222b'],
    ['studies', '[]'],
    ['theme', light ? 'light' : 'dark'],
    ['apibase', config.CHART_API_BASE_URL.replace(/\/+$/, '')],
  ]);
  return config.CHART_BASE_URL + '?' + query.toString();
}
