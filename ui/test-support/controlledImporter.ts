import { flushSync, tick } from 'svelte';
import { vi } from 'vitest';

/** An importer whose answers the test hands out one by one. */
export function controlledImporter<M>() {
  const calls: Array<{ resolve: (m: M) => void; reject: (e: unknown) => void }> = [];
  const importer = vi.fn(() => new Promise<M>((resolve, reject) => calls.push({ resolve, reject })));
  return { importer, calls };
}

/** Lets a loaded view's promise chain and the effects it starts run out. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await tick();
  flushSync();
}
