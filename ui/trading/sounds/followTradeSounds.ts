import type { Readable } from 'svelte/store';
import type { WorkspaceSettings } from '../settings/types';
import type { TradeSoundSource } from './tradeSounds.svelte';

/** The sounds the preferences name: each non-empty address with its key. */
export function tradeSoundSources(settings: Pick<WorkspaceSettings, 'audioMatchUrl' | 'audioBadUrl' | 'audioGeneralUrl'>): TradeSoundSource[] {
  const all: TradeSoundSource[] = [
    { key: 'match', url: settings.audioMatchUrl },
    { key: 'bad', url: settings.audioBadUrl },
    { key: 'general', url: settings.audioGeneralUrl },
  ];
  return all.filter((s) => typeof s.url === 'string' && s.url !== '');
}

/**
 * Keeps the registry built from the preferences' sound addresses: built again only when an address
 * changes (a reset or an upload gives a new one), and emptied when the returned function runs.
 */
export function followTradeSounds(
  settings: Readable<WorkspaceSettings>,
  registry: { init(sources: readonly TradeSoundSource[]): () => void },
): () => void {
  let last: string | undefined;
  let dispose: () => void = () => {};
  const stop = settings.subscribe((s) => {
    const sources = tradeSoundSources(s);
    const key = JSON.stringify(sources);
    if (key === last) return;
    last = key;
    dispose();
    dispose = registry.init(sources);
  });
  return () => {
    stop();
    dispose();
  };
}
