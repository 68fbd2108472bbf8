import { apiRequest, type ApiResult } from '../../session/api/apiRequest';

export type GlobalTab = 'index' | 'commodity' | 'currency';
export const GLOBAL_MARKET_TABS: { value: GlobalTab; label: string }[] = [
  { value: 'index', label: 'Index' },
  { value: 'commodity', label: 'Commodities' },
  { value: 'currency', label: 'Currencies' },
];

export function readGlobalTab(value: unknown): GlobalTab {
  return GLOBAL_MARKET_TABS.find((t) => t.value === value)?.value ?? 'index';
}

export interface GlobalQuote {
  code: string;
  name: string;
  logo: string;
  price: number;
  change: number;
  changeP: number;
}

/** World indices, commodities and currencies. */
export class GlobalMarketService {
  getData(kind: GlobalTab, signal?: AbortSignal): Promise<ApiResult<GlobalQuote[]>> {
    return apiRequest({ url: `/catalog/global/${kind}`, abortSignal: signal });
  }
}

export const globalMarketService = new GlobalMarketService();
