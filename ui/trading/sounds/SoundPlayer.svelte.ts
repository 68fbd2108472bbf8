/** The part of an audio element a player uses; tests pass a stand-in. */
export interface AudioLike {
  src: string;
  preload: string;
  volume: number;
  currentTime: number;
  play(): Promise<void> | void;
  addEventListener(type: 'canplaythrough' | 'error' | 'ended', listener: () => void): void;
}

/** Calls back once on the user's next gesture in the window; returns a canceller. */
export type NextGesture = (callback: () => void) => () => void;

export interface SoundPlayerDeps {
  createAudio?: () => AudioLike;
  storage?: Pick<Storage, 'getItem' | 'setItem'>;
  nextGesture?: NextGesture;
}

export const DEFAULT_SOUND_VOLUME = 75;
export const SOUND_LOAD_ERROR = 'Failed to load notification sound.';
export const SOUND_BLOCKED_ERROR = 'Playback blocked. Click anywhere first.';
export const SOUND_FAILED_ERROR = 'Playback failed.';

export const volumeStorageKey = (key: string): string => `${key}_sound_volume`;

/** A stored volume outside 0..100 (or not a number) reads as the default. */
export function readVolume(text: string | null): number {
  if (text === null || text.trim() === '') return DEFAULT_SOUND_VOLUME;
  const value = Number(text);
  return Number.isFinite(value) && value >= 0 && value <= 100 ? value : DEFAULT_SOUND_VOLUME;
}

const windowGesture: NextGesture = (callback) => {
  if (typeof window === 'undefined') return () => {};
  const events = ['pointerdown', 'keydown'] as const;
  const fire = () => {
    stop();
    callback();
  };
  const stop = () => events.forEach((e) => window.removeEventListener(e, fire, true));
  events.forEach((e) => window.addEventListener(e, fire, true));
  return stop;
};

const isNotAllowed = (error: unknown) => (error as { name?: unknown } | null)?.name === 'NotAllowedError';

/**
 * One trade sound: preloaded, silent while it loads or plays. A load error or a failed playback silences it
 * until the registry is built again; a playback the platform refused for want of a user gesture is tried
 * again by the first `play` after the user's next gesture.
 */
export class SoundPlayer {
  loading = $state(true);
  error = $state<string | null>(null);
  #volume = $state(DEFAULT_SOUND_VOLUME);

  readonly key: string;
  readonly #audio: AudioLike;
  readonly #storage: Pick<Storage, 'getItem' | 'setItem'> | undefined;
  readonly #nextGesture: NextGesture;
  #blocked = false;
  #gestureSinceBlock = false;
  #stopGesture: () => void = () => {};

  constructor(key: string, url: string, deps: SoundPlayerDeps = {}) {
    this.key = key;
    this.#storage = deps.storage ?? (typeof localStorage === 'undefined' ? undefined : localStorage);
    this.#nextGesture = deps.nextGesture ?? windowGesture;
    const audio = deps.createAudio ? deps.createAudio() : (new Audio() as AudioLike);
    this.#audio = audio;
    audio.addEventListener('canplaythrough', () => (this.loading = false));
    audio.addEventListener('error', () => {
      this.loading = false;
      this.#blocked = false;
      this.error = SOUND_LOAD_ERROR;
    });
    audio.addEventListener('ended', () => (this.loading = false));
    this.#volume = readVolume(this.#storage?.getItem(volumeStorageKey(key)) ?? null);
    audio.volume = this.#volume / 100;
    audio.preload = 'auto';
    audio.src = url;
  }

  get volume(): number {
    return this.#volume;
  }

  set volume(value: number) {
    const next = Math.min(100, Math.max(0, Number.isFinite(value) ? value : DEFAULT_SOUND_VOLUME));
    this.#volume = next;
    this.#storage?.setItem(volumeStorageKey(this.key), String(next));
    this.#audio.volume = next / 100;
  }

  play(): void {
    if (this.loading) return;
    if (this.error !== null) {
      if (!this.#blocked || !this.#gestureSinceBlock) return;
      this.#blocked = false;
      this.error = null;
    }
    this.loading = true;
    this.#audio.currentTime = 0;
    let started: Promise<void> | void;
    try {
      started = this.#audio.play();
    } catch (error) {
      this.#refused(error);
      return;
    }
    if (started && typeof started.then === 'function') started.then(undefined, (error: unknown) => this.#refused(error));
  }

  /** Stops listening for a gesture (the registry drops the player). */
  dispose(): void {
    this.#stopGesture();
  }

  #refused(error: unknown): void {
    this.loading = false;
    if (isNotAllowed(error)) {
      this.error = SOUND_BLOCKED_ERROR;
      this.#blocked = true;
      this.#gestureSinceBlock = false;
      this.#stopGesture();
      this.#stopGesture = this.#nextGesture(() => (this.#gestureSinceBlock = true));
    } else {
      this.error = SOUND_FAILED_ERROR;
    }
  }
}
