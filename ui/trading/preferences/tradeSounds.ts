import type { ApiResult } from '../../session/api/apiRequest';
import type { SettingsService, SettingsStore } from '../settings';
import type { TradeAudioKey, WorkspaceSettings } from '../settings/types';

export const VOLUME_STEP = 5;

/** A sound address containing "default" is the server's own sound for that key. */
export const isDefaultSound = (url: string | null | undefined): boolean => String(url ?? '').includes('default');

export const AUTO_LOGOUT_OPTIONS: readonly { label: string; value: number }[] = [
  { label: 'Off', value: -1 },
  { label: '5 Minutes', value: 5 },
  { label: '10 Minutes', value: 10 },
  { label: '15 Minutes', value: 15 },
  { label: '20 Minutes', value: 20 },
  { label: '30 Minutes', value: 30 },
];

export const TRADE_NOTIF_OPTIONS: readonly { label: string; value: string }[] = [
  { label: 'All', value: 'All' },
  { label: 'Execution Alerts Only', value: 'Essentials' },
  { label: 'Off', value: 'Silent' },
];

export const AUTO_LOGOUT_OFF_TEXT =
  'Dengan ini Nasabah menyatakan telah mengetahui dan menyadari risiko yang mungkin akan timbul dengan memilih waktu Auto Log Off untuk dinonaktifkan, dan membebaskan PT Talvessor Veskarind dari segala tuntutan / kerugian yang ditimbulkan karena pemilihan waktu Auto Log Off oleh Nasabah.';

export const RESET_QUESTIONS: Readonly<Record<TradeAudioKey, string>> = {
  general: 'Are you sure want to reset your general trade sound to default?',
  match: 'Are you sure want to reset your order matched sound to default?',
  bad: 'Are you sure want to reset your order bad sound to default?',
};

export const UPLOAD_SOUND_TITLE = 'Upload MP3/WAV File (Max 100KB)';
export const SOUND_LIMIT_BYTES = 102400;

/** The sound dialog's send; the record it answers is taken in when the dialog closes. */
export async function uploadTradeSound(
  service: Pick<SettingsService, 'uploadTradeAudio' | 'getSettings'>,
  store: Pick<SettingsStore, 'init'>,
  key: TradeAudioKey,
  file: Blob,
  signal?: AbortSignal,
): Promise<ApiResult<Partial<WorkspaceSettings>>> {
  const answer = await service.uploadTradeAudio(key, file, signal);
  // A lost answer may hide an upload that arrived: what the server holds is shown either way.
  if (!answer.success && answer.lost) {
    void service.getSettings().then((fresh) => {
      if (fresh.success) store.init(fresh.data);
    });
  }
  return answer;
}
