import { writable } from 'svelte/store';
import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS, type WorkspaceSettings } from '../settings/types';
import { followTradeSounds, tradeSoundSources } from './followTradeSounds';
import {
  SOUND_BLOCKED_ERROR,
  SOUND_FAILED_ERROR,
  SOUND_LOAD_ERROR,
  SoundPlayer,
  readVolume,
  type AudioLike,
} from './SoundPlayer.svelte';
import { isPlayableSoundUrl, TradeSounds } from './tradeSounds.svelte';

class FakeAudio implements AudioLike {
  src = '';
  preload = '';
  volume = 1;
  currentTime = 3;
  plays = 0;
  /** What the next play does. */
  next: 'ok' | 'blocked' | 'fail' = 'ok';
  readonly #listeners = new Map<string, Array<() => void>>();
  addEventListener(type: string, listener: () => void): void {
    this.#listeners.set(type, [...(this.#listeners.get(type) ?? []), listener]);
  }
  emit(type: 'canplaythrough' | 'error' | 'ended'): void {
    this.#listeners.get(type)?.forEach((l) => l());
  }
  play(): Promise<void> {
    this.plays += 1;
    if (this.next === 'blocked') return Promise.reject(Object.assign(new Error('no gesture'), { name: 'NotAllowedError' }));
    if (this.next === 'fail') return Promise.reject(Object.assign(new Error('decode'), { name: 'NotSupportedError' }));
    return Promise.resolve();
  }
}

function memoryStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial));
  return { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v), data };
}

function makePlayer(stored: Record<string, string> = {}) {
  const audio = new FakeAudio();
  const storage = memoryStorage(stored);
  let gesture: (() => void) | null = null;
  const player = new SoundPlayer('match', 'http://127.0.0.1/match.wav', {
    createAudio: () => audio,
    storage,
    nextGesture: (cb) => ((gesture = cb), () => (gesture = null)),
  });
  return { player, audio, storage, gesture: () => gesture?.() };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

describe('SoundPlayer', () => {
  it('loads with preloading and plays from the start, silent while loading or playing', async () => {
    const { player, audio } = makePlayer();
    expect([audio.src, audio.preload, player.loading]).toEqual(['http://127.0.0.1/match.wav', 'auto', true]);
    player.play();
    expect(audio.plays).toBe(0);
    audio.emit('canplaythrough');
    player.play();
    expect([audio.plays, audio.currentTime, player.loading]).toEqual([1, 0, true]);
    player.play();
    expect(audio.plays).toBe(1);
    audio.emit('ended');
    player.play();
    expect(audio.plays).toBe(2);
  });

  it('a refusal for want of a gesture is tried again by the first play after the next gesture', async () => {
    const { player, audio, gesture } = makePlayer();
    audio.emit('canplaythrough');
    audio.next = 'blocked';
    player.play();
    await flush();
    expect([player.error, player.loading]).toEqual([SOUND_BLOCKED_ERROR, false]);
    player.play();
    expect(audio.plays).toBe(1);
    gesture();
    audio.next = 'ok';
    player.play();
    await flush();
    expect([audio.plays, player.error]).toEqual([2, null]);
  });

  it.each([
    { name: 'a load error', act: (a: FakeAudio) => a.emit('error'), error: SOUND_LOAD_ERROR },
    { name: 'a failed playback', act: (a: FakeAudio) => ((a.next = 'fail'), undefined), error: SOUND_FAILED_ERROR },
  ])('$name stays: no play after it, gesture or not', async ({ act, error }) => {
    const { player, audio, gesture } = makePlayer();
    audio.emit('canplaythrough');
    act(audio);
    player.play();
    await flush();
    expect(player.error).toBe(error);
    const plays = audio.plays;
    gesture();
    audio.next = 'ok';
    player.play();
    expect(audio.plays).toBe(plays);
  });

  it.each([
    { stored: undefined, volume: 75 },
    { stored: '40', volume: 40 },
    { stored: '150', volume: 75 },
    { stored: '-1', volume: 75 },
    { stored: 'loud', volume: 75 },
  ])('a stored volume of $stored reads as $volume', ({ stored, volume }) => {
    const { player, audio } = makePlayer(stored === undefined ? {} : { match_sound_volume: stored });
    expect(player.volume).toBe(volume);
    expect(audio.volume).toBe(volume / 100);
    expect(readVolume(stored ?? null)).toBe(volume);
  });

  it('a new volume is clamped, stored under its key and applied', () => {
    const { player, audio, storage } = makePlayer();
    player.volume = 130;
    expect([player.volume, audio.volume, storage.data.get('match_sound_volume')]).toEqual([100, 1, '100']);
    player.volume = 20;
    expect([player.volume, audio.volume, storage.data.get('match_sound_volume')]).toEqual([20, 0.2, '20']);
  });
});

describe('tradeSounds', () => {
  const deps = { createAudio: () => new FakeAudio(), storage: memoryStorage(), nextGesture: () => () => {} };

  it('builds a player per playable address, skips the others on the console, and empties on dispose', () => {
    const sounds = new TradeSounds(deps);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const dispose = sounds.init([
      { key: 'match', url: 'http://127.0.0.1/m.wav' },
      { key: 'bad', url: 'javascript:alert(1)' },
      { key: 'general', url: '/media/general.wav' },
    ]);
    expect([!!sounds.match, !!sounds.bad, !!sounds.general]).toEqual([true, false, true]);
    expect(error).toHaveBeenCalledWith('failed to load audio', expect.anything());
    error.mockRestore();
    dispose();
    expect([sounds.match, sounds.general]).toEqual([undefined, undefined]);
  });

  it.each([
    ['https://cdn.example/a.mp3', true],
    ['/__sim/media/audio/default-bad.wav', true],
    ['data:audio/wav;base64,AAAA', false],
    ['file:///etc/passwd', false],
    ['', false],
  ])('%s playable: %s', (url, ok) => expect(isPlayableSoundUrl(url)).toBe(ok));

  it('follows the preferences: built again only when an address changes', () => {
    const settings = writable<WorkspaceSettings>({ ...DEFAULT_SETTINGS, audioMatchUrl: 'http://h/m.wav' });
    const init = vi.fn(() => vi.fn());
    const stop = followTradeSounds(settings, { init });
    expect(init).toHaveBeenLastCalledWith([{ key: 'match', url: 'http://h/m.wav' }]);
    settings.update((s) => ({ ...s, hideAmount: true }));
    expect(init).toHaveBeenCalledTimes(1);
    settings.update((s) => ({ ...s, audioBadUrl: 'http://h/b.wav' }));
    expect(init).toHaveBeenCalledTimes(2);
    expect(init.mock.results[0].value).toHaveBeenCalledTimes(1);
    stop();
    expect(init.mock.results[1].value).toHaveBeenCalledTimes(1);
    expect(tradeSoundSources({ audioMatchUrl: '', audioBadUrl: '', audioGeneralUrl: 'g' })).toEqual([{ key: 'general', url: 'g' }]);
  });
});
