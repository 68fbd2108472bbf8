import type { TradeAudioKey } from '../settings/types';
import { SoundPlayer, type SoundPlayerDeps } from './SoundPlayer.svelte';

export interface TradeSoundSource {
  key: TradeAudioKey;
  url: string;
}

/** Only web addresses, or paths of the page's own origin, are loaded as sounds. */
export function isPlayableSoundUrl(url: string): boolean {
  if (typeof url !== 'string' || url.trim() === '') return false;
  if (!/^\s*[a-z][a-z0-9+.-]*:/i.test(url)) return !url.trim().startsWith('//');
  try {
    const { protocol } = new URL(url);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/** One player per sound key, built from the sound addresses of the preferences. */
export class TradeSounds {
  #players = $state.raw<Partial<Record<TradeAudioKey, SoundPlayer>>>({});
  readonly #deps: SoundPlayerDeps;

  constructor(deps: SoundPlayerDeps = {}) {
    this.#deps = deps;
  }

  get match(): SoundPlayer | undefined {
    return this.#players.match;
  }

  get bad(): SoundPlayer | undefined {
    return this.#players.bad;
  }

  get general(): SoundPlayer | undefined {
    return this.#players.general;
  }

  /** Replaces the registry; the returned function empties it (when it still holds these players). */
  init(sources: readonly TradeSoundSource[]): () => void {
    this.#clear();
    const players: Partial<Record<TradeAudioKey, SoundPlayer>> = {};
    for (const { key, url } of sources) {
      try {
        if (!isPlayableSoundUrl(url)) throw new Error(`not a web address: ${url}`);
        players[key] = new SoundPlayer(key, url, this.#deps);
      } catch (error) {
        console.error('failed to load audio', error);
      }
    }
    this.#players = players;
    return () => {
      if (this.#players === players) this.#clear();
    };
  }

  #clear(): void {
    for (const player of Object.values(this.#players)) player?.dispose();
    this.#players = {};
  }
}

/** The window's trade sounds. */
export const tradeSounds = new TradeSounds();
