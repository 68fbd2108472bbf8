import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { availableParallelism } from 'node:os';
import { vantrelBuild } from './ui/vite.config.js';

// Unit tests live beside their modules as *.test.ts under ui/ (and sim-backed ones too).
export default defineConfig({
  plugins: [vantrelBuild({ target: 'browser' }), svelte()],
  resolve: { conditions: ['browser'] },
  test: {
    include: ['ui/**/*.test.ts', 'scripts/**/*.test.ts'],
    environment: 'jsdom',
    setupFiles: [],
    // Tests that load views on demand transform them on first use; a loaded 2-core machine needs the room.
    testTimeout: 15_000,
    // One worker per core, not one fewer: the main process mostly waits, so on a 2-core machine the
    // default of a single worker leaves a core idle and doubles the run.
    maxWorkers: availableParallelism(),
  },
});
