import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';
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
  },
});
