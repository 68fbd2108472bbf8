import { writable, type Readable, type Writable } from 'svelte/store';
import type { TradeAudioKey } from '../settings/types';

/** One trade sound as the preferences page plays it. */
export interface TradeSoundPlayer {
  readonly key: TradeAudioKey;
  /** 0 to 100. */
  readonly volume: Writable<number>;
  /** While the sound loads or plays. */
  readonly busy: Readable<boolean>;
  play(url: string): Promise<void>;
}

export const VOLUME_STEP = 5;
const clampVolume = (v: number) => Math.min(100, Math.max(0, Number.isFinite(v) ? v : 100));

/** Plays through an audio element; only http(s) addresses are played. */
export function createTradeSoundPlayer(key: TradeAudioKey, makeAudio: (url: string) => HTMLAudioElement = (u) => new Audio(u)): TradeSoundPlayer {
  const volume = writable(100);
  let level = 100;
  volume.subscribe((v) => (level = clampVolume(v)));
  const busy = writable(false);
  return {
    key,
    volume,
    busy: { subscribe: busy.subscribe },
    async play(url) {
      if (!/^https?:\/\//i.test(url)) return;
      busy.set(true);
      try {
        const audio = makeAudio(url);
        audio.volume = level / 100;
        await new Promise<void>((resolve) => {
          audio.addEventListener('ended', () => resolve(), { once: true });
          audio.addEventListener('error', () => resolve(), { once: true });
          audio.play().catch(() => resolve());
        });
      } catch {
        // A sound that cannot play is left silent.
      } finally {
        busy.set(false);
      }
    },
  };
}

let players: Record<TradeAudioKey, TradeSoundPlayer> | undefined;
/** The window's three trade sounds. */
export function tradeSoundPlayers(): Record<TradeAudioKey, TradeSoundPlayer> {
  players ??= {
    general: createTradeSoundPlayer('general'),
    match: createTradeSoundPlayer('match'),
    bad: createTradeSoundPlayer('bad'),
  };
  return players;
}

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
