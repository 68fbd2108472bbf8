import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import type { MarketIndex, Sector } from './overview';

/** The exchange's own indices. */
export class DomesticMarketService {
  getMainSectors(signal?: AbortSignal): Promise<ApiResult<Sector[]>> {
    return apiRequest({ url: '/catalog/domestic/sector', abortSignal: signal });
  }

  getIndex(signal?: AbortSignal): Promise<ApiResult<MarketIndex[]>> {
    return apiRequest({ url: '/catalog/domestic/index', abortSignal: signal });
  }
}

export const domesticMarketService = new DomesticMarketService();
