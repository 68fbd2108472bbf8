import { apiRequest, type ApiResult } from '../../session/api/apiRequest';
import { TRADE_AUDIO_KEYS, type TradeAudioKey, type WorkspaceSettings } from './types';

type Request = typeof apiRequest;

export interface SettingsService {
  getSettings(abortSignal?: AbortSignal): Promise<ApiResult<Partial<WorkspaceSettings>>>;
  /** Sends all twelve fields. */
  updateSettings(body: WorkspaceSettings): Promise<ApiResult>;
  resetTradeAudio(key: TradeAudioKey): Promise<ApiResult<Partial<WorkspaceSettings>>>;
  uploadTradeAudio(key: TradeAudioKey, file: Blob, abortSignal?: AbortSignal): Promise<ApiResult<Partial<WorkspaceSettings>>>;
}

const unknownKey = (key: string): ApiResult<never> => ({ success: false, code: 400, message: `Unknown sound "${key}"` });
// Only the three known keys ever reach the path.
const isAudioKey = (key: string): key is TradeAudioKey => (TRADE_AUDIO_KEYS as readonly string[]).includes(key);

/** The trading preferences of the workspace area, with the session token as bearer. */
export function createSettingsService(request: Request = apiRequest): SettingsService {
  return {
    getSettings: (abortSignal) => request({ url: '/workspace/settings', abortSignal }),
    updateSettings: (body) => request({ url: '/workspace/settings', method: 'put', payload: body }),
    resetTradeAudio: async (key) =>
      isAudioKey(key) ? request({ url: `/workspace/settings/trade-audio/${key}/reset`, method: 'put' }) : unknownKey(key),
    uploadTradeAudio: async (key, file, abortSignal) => {
      if (!isAudioKey(key)) return unknownKey(key);
      const form = new FormData();
      form.append('file', file);
      return request({ url: `/workspace/settings/trade-audio/${key}`, method: 'put', payload: form, abortSignal });
    },
  };
}

export const settingsService: SettingsService = createSettingsService();
