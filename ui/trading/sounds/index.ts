export {
  SoundPlayer,
  DEFAULT_SOUND_VOLUME,
  SOUND_BLOCKED_ERROR,
  SOUND_FAILED_ERROR,
  SOUND_LOAD_ERROR,
  readVolume,
  volumeStorageKey,
  type AudioLike,
  type SoundPlayerDeps,
} from './SoundPlayer.svelte';
export { TradeSounds, tradeSounds, isPlayableSoundUrl, type TradeSoundSource } from './tradeSounds.svelte';
export { followTradeSounds, tradeSoundSources } from './followTradeSounds';
